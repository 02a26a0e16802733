"""The servers of the journeys: the harness's pyftpdlib and vsftpd
(tests/servers/ftpservers.py) with what a journey watches or does to them."""
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers"))
from ftpservers import PyftpdlibServer, VsftpdServer  # noqa: E402,F401


def read_log(server):
    try:
        with open(server.log_file, errors="replace") as f:
            return f.read()
    except (FileNotFoundError, TypeError):
        return ""


class SlowPyftpdlib(PyftpdlibServer):
    """pyftpdlib for the user alone, at rate bytes per second, with ABOR
    answered or not; its log shows listings and transfers."""

    def __init__(self, rate, ignore_abort=False):
        super().__init__(anonymous=False, rate=rate)
        self.ignore_abort = ignore_abort

    def _command(self, base):
        return super()._command(base) + (["--ignore-abort"] if self.ignore_abort else [])

    def log(self):
        return read_log(self)


class LoggingVsftpd(VsftpdServer):
    """vsftpd (anonymous) that writes every command it gets into its log,
    and whose sessions can be cut: their processes killed, as a server that
    goes away mid-transfer."""

    def _command(self, base):
        argv = super()._command(base)
        with open(argv[-1], "a") as conf:
            conf.write("xferlog_enable=YES\nlog_ftp_protocol=YES\n")
        return argv

    def log(self):
        return read_log(self)

    def session_processes(self):
        """The processes below the listener (each session's)."""
        found, parents = [], {self.proc.pid}
        while parents:
            children = []
            for name in os.listdir("/proc"):
                if not name.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % name) as f:
                        ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                except (OSError, ValueError, IndexError):
                    continue
                if ppid in parents:
                    children.append(int(name))
            found += children
            parents = set(children)
        return found

    def cut_sessions(self):
        """Kills every session; returns how many processes it killed."""
        pids = self.session_processes()
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return len(pids)
