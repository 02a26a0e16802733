"""Helpers shared by the benchmark scripts: timing one run of a program and
the best of several runs, with the program's peak resident memory."""
import os
import subprocess
import time


def timed(argv, timeout, env=None, before=None):
    """(wall seconds, exit status, peak RSS in KiB) of one run of argv.

    before, when given, is called first and is not timed. A run longer than
    timeout seconds is killed. Standard output goes to /dev/null; the end of
    standard error is printed when the run fails."""
    if before:
        before()
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=null,
                                stderr=subprocess.PIPE, env=env)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > deadline:
                proc.kill()
                _, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.002)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read().decode(errors="replace")
        proc.stderr.close()
    if code != 0:
        print("  %s exited %d: %s" % (os.path.basename(argv[0]), code, err[-500:]))
    return wall, code, usage.ru_maxrss


def best_of(runs, argv, timeout, check=None, env=None, before=None):
    """(best seconds, whether every run succeeded, peak RSS in KiB over the runs).

    A run succeeds when it exits 0 and check(), when given, holds after it.
    The best time is that of the successful runs, or of all when none was."""
    results = []
    for _ in range(runs):
        wall, code, rss = timed(argv, timeout, env, before)
        results.append((wall, code == 0 and (check is None or check()), rss))
    ok = [r for r in results if r[1]]
    best = min(r[0] for r in (ok or results))
    return best, len(ok) == len(results), max(r[2] for r in results)
