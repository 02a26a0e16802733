"""Helpers shared by the benchmark scripts: timing one run of a program and
the best of several runs, with the program's peak resident memory."""
import os
import signal
import subprocess
import tempfile
import threading
import time


def timed(argv, timeout, env=None, before=None, rss=False):
    """(wall seconds, exit status, peak RSS in KiB) of one run of argv.

    before, when given, is called first and is not timed. A run longer than
    timeout seconds is killed. Standard output goes to /dev/null; the end of
    standard error is printed when the run fails.

    The peak RSS that wait4 reports for a child of this process counts the
    child's time as a fork of Python before its exec (some 18 MB), which
    hides the program's own figure when it is smaller. With rss (a path to
    the bench_peakrss program of the build) the program is started through
    that small program, and the peak is the program's own (the wall time
    then includes one more fork and exec, well under a millisecond).
    Without rss the peak is wait4's."""
    if before:
        before()
    rss_file = None
    if rss:
        fd, rss_file = tempfile.mkstemp(prefix="bench-rss-")
        os.close(fd)
        argv = [str(rss), rss_file] + list(argv)
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=null,
                                stderr=subprocess.PIPE, env=env, start_new_session=True)

        def kill():
            try:
                os.killpg(proc.pid, signal.SIGKILL)  # the program and its starter
            except ProcessLookupError:
                pass
        # The wait blocks until the end (no polling rounds in the figure);
        # the timer ends a run that takes too long.
        timer = threading.Timer(timeout, kill)
        timer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            timer.cancel()
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        code = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
    peak = usage.ru_maxrss
    if rss_file:
        try:
            with open(rss_file) as f:
                peak = int(f.read().split()[-1])
        except (OSError, ValueError, IndexError):
            pass
        os.unlink(rss_file)
        argv = argv[2:]
    if code != 0:
        print("  %s exited %d: %s" % (os.path.basename(argv[0]), code, err[-500:]))
    return wall, code, peak


def _runs(runs, argv, timeout, check, env, before, rss):
    """The runs' times, whether every run succeeded, and the peak RSS in KiB
    over them. A run succeeds when it exits 0 and check(), when given, holds
    after it; the times are those of the successful runs, or of all when
    none was, in order."""
    results = []
    for _ in range(runs):
        wall, code, peak = timed(argv, timeout, env, before, rss)
        results.append((wall, code == 0 and (check is None or check()), peak))
    ok = [r for r in results if r[1]]
    times = sorted(r[0] for r in (ok or results))
    return times, len(ok) == len(results), max(r[2] for r in results)


def best_of(runs, argv, timeout, check=None, env=None, before=None, rss=False):
    """(best seconds, whether every run succeeded, peak RSS in KiB over the runs).

    A run succeeds when it exits 0 and check(), when given, holds after it.
    The best time is that of the successful runs, or of all when none was."""
    times, all_ok, peak = _runs(runs, argv, timeout, check, env, before, rss)
    return times[0], all_ok, peak


def median_of(runs, argv, timeout, check=None, env=None, before=None, rss=False):
    """(median seconds, whether every run succeeded, peak RSS in KiB over the runs).

    As best_of, with the median of the successful runs (of all when none was)."""
    times, all_ok, peak = _runs(runs, argv, timeout, check, env, before, rss)
    return times[len(times) // 2], all_ok, peak


class Login:
    """How the clients reach one server: host, port, user and password
    (None for anonymous)."""

    def __init__(self, port, user=None, password=None, host="127.0.0.1"):
        self.host, self.port, self.user, self.password = host, port, user, password

    def url(self, path=""):
        cred = "%s:%s@" % (self.user, self.password) if self.user else ""
        return "ftp://%s%s:%d/%s" % (cred, self.host, self.port, path.lstrip("/"))

    def lftp_open(self):
        user = "-u %s,%s " % (self.user, self.password) if self.user else ""
        return "set cmd:fail-exit yes; set net:max-retries 1; set xfer:clobber on; " \
               "set ftp:passive-mode on; open %s-p %d %s" % (user, self.port, self.host)

    def ncftp_login(self):
        argv = ["-P", str(self.port)]
        if self.user:
            argv += ["-u", self.user, "-p", self.password]
        return argv


# The peers whose figures stand beside ours, all in passive mode. Each
# function gives the argv of one operation; remote paths are relative to
# the login folder.
PEERS = ("curl", "lftp", "ncftp")


def peer_get(peer, login, remote, local_dir):
    """Download the remote file into local_dir."""
    name = remote.rsplit("/", 1)[-1]
    if peer == "curl":
        return ["curl", "-s", "--ftp-pasv", "-o", "%s/%s" % (local_dir, name), login.url(remote)]
    if peer == "lftp":
        return ["lftp", "-c", "%s; get %s -o %s/%s" % (login.lftp_open(), remote, local_dir, name)]
    return ["ncftpget", "-V", "-F"] + login.ncftp_login() + [login.host, str(local_dir), remote]


def peer_put(peer, login, local_file, remote_dir):
    """Upload local_file into the remote folder remote_dir."""
    name = str(local_file).rsplit("/", 1)[-1]
    if peer == "curl":
        return ["curl", "-s", "--ftp-pasv", "-T", str(local_file), login.url(remote_dir + "/")]
    if peer == "lftp":
        return ["lftp", "-c", "%s; put %s -o %s/%s" % (login.lftp_open(), local_file, remote_dir, name)]
    return ["ncftpput", "-V", "-F"] + login.ncftp_login() + [login.host, remote_dir, str(local_file)]


def peer_list(peer, login, remote_dir):
    """List the remote folder (LIST), output to standard output."""
    if peer == "curl":
        return ["curl", "-s", "--ftp-pasv", login.url(remote_dir + "/")]
    if peer == "lftp":
        return ["lftp", "-c", "%s; ls %s" % (login.lftp_open(), remote_dir)]
    cred = ["-u", login.user, "-p", login.password] if login.user else []
    return ["ncftpls", "-F", "-l"] + cred + ["ftp://%s:%d/%s/" % (login.host, login.port, remote_dir)]
