"""A hold on one of the program's threads at a known point of its work,
for a journey that must act while that work is certainly under way: the
journey (the program's parent, so allowed to trace it) follows the threads
the program starts from a given moment with ptrace, recognises the worker by
the files it opens, and stops it at the entry of the system call that a
rule picks, until the journey lets it go. The program's code and files are
the real ones; only the worker's time is held.

The journey's other threads must not wait for the program (Popen.poll,
CJourney.running) while the program's main thread is traced, between
start() and wait_worker(): a wait for the traced main thread would take its
trace stops. After wait_worker() only the worker is traced."""
import ctypes
import os
import platform
import struct
import threading
import time

from journey import JourneyError

_PTRACE_CONT = 7
_PTRACE_DETACH = 17
_PTRACE_SYSCALL = 24
_PTRACE_GETEVENTMSG = 0x4201
_PTRACE_SEIZE = 0x4206
_PTRACE_INTERRUPT = 0x4207
_PTRACE_GET_SYSCALL_INFO = 0x420e
_O_TRACESYSGOOD = 1
_O_TRACECLONE = 8
_EVENT_CLONE = 3
_EVENT_STOP = 128
_WALL = 0x40000000
_WNOTHREAD = 0x20000000
_INFO_ENTRY = 1

# The system calls the hold looks at, by machine.
SYSCALLS = {
    "x86_64": {"openat": 257, "openat2": 437, "copy_file_range": 326, "pread64": 17, "read": 0},
    "aarch64": {"openat": 56, "openat2": 437, "copy_file_range": 285, "pread64": 67, "read": 63},
}

_libc = ctypes.CDLL("libc.so.6", use_errno=True)
_libc.ptrace.restype = ctypes.c_long
_libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]


def _ptrace(request, tid, addr=0, data=0):
    if _libc.ptrace(request, tid, ctypes.c_void_p(addr), ctypes.c_void_p(data)) == -1:
        err = ctypes.get_errno()
        raise OSError(err, "ptrace(%#x, %d): %s" % (request, tid, os.strerror(err)))


class CThreadHold:
    """Traces the threads that the program pid starts after start().

    rule(name, args, hold) is called at the entry of each system call of the
    worker (name: a key of SYSCALLS, args: its six arguments, hold: this
    object); it returns True to hold the worker there. The worker is the
    first new thread that opens a path below prefix; opened lists, in order,
    the paths below prefix that it opened (openat), and after_release those
    it opened once released."""

    def __init__(self, pid, prefix, rule):
        machine = platform.machine()
        if machine not in SYSCALLS:
            raise JourneyError("no system call numbers for %s" % machine)
        self.numbers = {nr: name for name, nr in SYSCALLS[machine].items()}
        self.pid = pid
        self.prefix = prefix.rstrip("/") + "/"
        self.rule = rule
        self.opened = []
        self.after_release = []
        self.worker = None
        self.failure = None
        self._traced = set()
        self._detaching = set()
        self._held = threading.Event()
        self._release = threading.Event()
        self._released = False
        self._found = threading.Event()
        self._seized = threading.Event()
        self._done = threading.Event()
        self._mem = None
        self._thread = threading.Thread(target=self._run, name="journey-hold", daemon=True)

    # --- the journey's side ---

    def start(self):
        """Traces the program's main thread, so that every thread it starts
        from now on is traced from its first instruction."""
        self._thread.start()
        self._wait(self._seized, "the program traced", 10)

    def wait_worker(self, timeout=30):
        """Waits until the worker is known and the main thread let go."""
        self._wait(self._found, "the worker thread", timeout)

    def wait_held(self, timeout=60):
        self._wait(self._held, "the worker held", timeout)

    def release(self):
        self._release.set()

    def wait_done(self, timeout=60):
        """Waits until the worker ended (it is traced to its end)."""
        self._wait(self._done, "the worker's end", timeout)

    def _wait(self, event, what, timeout):
        end = time.monotonic() + timeout
        while not event.wait(0.05):
            if self.failure:
                raise JourneyError("the hold failed: %s" % self.failure)
            if self._done.is_set():
                raise JourneyError("the traced threads ended before %s" % what)
            if time.monotonic() >= end:
                raise JourneyError("timed out waiting for " + what)
        if self.failure:
            raise JourneyError("the hold failed: %s" % self.failure)

    # --- the tracer thread (ptrace answers only the thread that attached) ---

    def _run(self):
        try:
            try:
                _ptrace(_PTRACE_SEIZE, self.pid, 0, _O_TRACESYSGOOD | _O_TRACECLONE)
            except OSError as e:
                raise JourneyError("the journey may not trace the program (%s); it needs ptrace "
                                   "of its own child processes" % e)
            self._traced.add(self.pid)
            self._mem = os.open("/proc/%d/mem" % self.pid, os.O_RDONLY)
            self._seized.set()
            self._loop()
        except BaseException as e:  # noqa: B902 - reported to the journey's thread
            self.failure = "%s: %s" % (type(e).__name__, e)
        finally:
            if self._mem is not None:
                os.close(self._mem)
            self._done.set()

    def _loop(self):
        while self._traced:
            if self._held.is_set() and not self._released:
                # The worker stays stopped; other threads still answered.
                tid, status = os.waitpid(-1, os.WNOHANG | _WALL | _WNOTHREAD)
                if tid == 0:
                    if self._release.wait(0.05):
                        self._released = True
                        _ptrace(_PTRACE_SYSCALL, self.worker)
                    continue
            else:
                tid, status = os.waitpid(-1, _WALL | _WNOTHREAD)
            self._event(tid, status)

    def _event(self, tid, status):
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            self._traced.discard(tid)
            self._detaching.discard(tid)
            if tid == self.pid:
                self._traced.clear()    # the program ended
            return
        if not os.WIFSTOPPED(status):
            return
        self._traced.add(tid)
        sig = os.WSTOPSIG(status)
        event = status >> 16
        if tid in self._detaching or (self.worker is not None and tid != self.worker):
            # A stop of a thread to let go; a signal it was about to take is
            # handed on.
            self._detaching.discard(tid)
            self._traced.discard(tid)
            deliver = sig if event == 0 and sig != 5 | 0x80 else 0
            _ptrace(_PTRACE_DETACH, tid, 0, deliver)
            if self.pid not in self._traced:
                self._found.set()
            return
        resume = _PTRACE_CONT if tid == self.pid else _PTRACE_SYSCALL
        if event in (_EVENT_CLONE, _EVENT_STOP):
            _ptrace(resume, tid)
            return
        if sig == 5 | 0x80:
            if self._syscall(tid):
                return                  # held: not resumed
            _ptrace(resume, tid)
            return
        _ptrace(resume, tid, 0, sig)    # a signal for the thread

    def _syscall(self, tid):
        """At a system call stop of a new thread; True when it is held."""
        buf = ctypes.create_string_buffer(128)
        if _libc.ptrace(_PTRACE_GET_SYSCALL_INFO, tid, ctypes.c_void_p(len(buf)), buf) <= 0:
            return False
        op = buf.raw[0]
        if op != _INFO_ENTRY:
            return False
        nr = struct.unpack_from("<Q", buf.raw, 24)[0]
        args = struct.unpack_from("<6Q", buf.raw, 32)
        name = self.numbers.get(nr)
        if name in ("openat", "openat2"):
            path = self._string(args[1])
            if path.startswith(self.prefix):
                if self.worker is None:
                    self._found_worker(tid)
                (self.after_release if self._released else self.opened).append(path)
        if tid != self.worker or self._released or name is None:
            return False
        if self.rule(name, args, self):
            self._held.set()
            return True
        return False

    def _found_worker(self, tid):
        self.worker = tid
        # Every other thread is stopped and let go: the main thread first.
        for other in self._traced - {tid}:
            self._detaching.add(other)
            try:
                _ptrace(_PTRACE_INTERRUPT, other)
            except OSError:
                pass

    def _string(self, addr):
        data = b""
        while b"\0" not in data and len(data) < 8192:
            want = 4096 - (addr + len(data)) % 4096
            try:
                chunk = os.pread(self._mem, want, addr + len(data))
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        return data.split(b"\0", 1)[0].decode("utf-8", "replace")
