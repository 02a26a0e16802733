#!/usr/bin/python3
"""Small-files benchmark against a distant server, run on demand (not part
of ctest):

    /usr/bin/python3 bench/smallfiles_bench.py [--build DIR] [--files N] [--size B]
                                               [--delay MS] [--runs R]

Starts pyftpdlib on a loopback port with every reply MS (20) milliseconds
late, as from a distant server, and times the download and the upload of a
folder of N (200) files of B (1000) bytes, in the same run:
  - ftpprobe --passive URL get dir c:/down     and  put c:/src/dir up
  - lftp -c "open ...; mirror dir LOCAL"      and  mirror -R LOCAL up/dir
  - ncftpget -R ...                            and  ncftpput -R ...
medians of R (3) runs. Such a folder costs round trips, not bandwidth: the
table gives the seconds and the round trips a file (seconds / delay /
files). Goal: fewer round trips a file for ftpprobe than before (4.3), no
more than lftp's. Every copy is checked byte for byte.
"""
import argparse
import os
import shutil
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOP / "tests" / "servers"))
from ftpservers import PyftpdlibServer  # noqa: E402

from benchlib import Login, median_of  # noqa: E402

RUN_TIMEOUT = 600
CLIENTS = ("ours", "lftp", "ncftp")


def make_folder(folder, files, size):
    folder.mkdir(parents=True)
    for i in range(files):
        (folder / ("f%04d.dat" % i)).write_bytes(os.urandom(size))


def same_folder(a, b):
    names = sorted(os.listdir(a))
    if not b.is_dir() or names != sorted(os.listdir(b)):
        return False
    return all((a / n).read_bytes() == (b / n).read_bytes() for n in names)


def commands(client, probes, login, local):
    """(download argv, upload argv): the remote folder dir into local/down,
    local/src/dir into the remote folder up."""
    if client in probes:
        probe = probes[client]
        return ([str(probe), "--passive", login.url(), "get", "dir", "c:/down"],
                [str(probe), "--passive", login.url(), "put", "c:/src/dir", "up"])
    if client == "lftp":
        return (["lftp", "-c", "%s; mirror dir %s/down/dir" % (login.lftp_open(), local)],
                ["lftp", "-c", "%s; mirror -R %s/src/dir up/dir" % (login.lftp_open(), local)])
    return (["ncftpget", "-V", "-F", "-R"] + login.ncftp_login() + [login.host, str(local / "down"), "dir"],
            ["ncftpput", "-V", "-F", "-R"] + login.ncftp_login() + [login.host, "up", str(local / "src" / "dir")])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.environ.get("BRISENDAL_BUILD", str(TOP / "build")))
    ap.add_argument("--files", type=int, default=200)
    ap.add_argument("--size", type=int, default=1000)
    ap.add_argument("--delay", type=int, default=20)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--baseline", help="another ftpprobe (an older build), measured beside")
    args = ap.parse_args()

    probe = Path(args.build) / "ftpprobe"
    if not probe.exists():
        sys.exit("no ftpprobe at %s (build first, or give --build)" % probe)
    probes = {"ours": probe}
    clients = CLIENTS
    if args.baseline:
        probes["baseline"] = Path(args.baseline)
        clients = CLIENTS + ("baseline",)
    local = Path(tempfile.mkdtemp(prefix="bench-small-", dir=os.environ.get("BENCH_DIR")))
    results = {}
    try:
        with PyftpdlibServer(anonymous=False, reply_delay_ms=args.delay) as server:
            print("pyftpdlib on 127.0.0.1:%d, every reply %d ms late; %d files of %d bytes, "
                  "median of %d" % (server.port, args.delay, args.files, args.size, args.runs),
                  flush=True)
            login = Login(server.port, server.USER, server.PASSWORD)
            env = dict(os.environ, BRISENDAL_DRIVES="C=%s" % local, HOME=str(local))
            make_folder(server.root / "dir", args.files, args.size)
            make_folder(local / "src" / "dir", args.files, args.size)
            (local / "down").mkdir()
            (server.root / "up").mkdir()

            def clean_down():
                shutil.rmtree(local / "down" / "dir", ignore_errors=True)

            def clean_up():
                shutil.rmtree(server.root / "up" / "dir", ignore_errors=True)
            for client in clients:
                get, put = commands(client, probes, login, local)
                results[(client, "down")] = median_of(
                    args.runs, get, RUN_TIMEOUT,
                    lambda: same_folder(server.root / "dir", local / "down" / "dir"), env, clean_down)
                results[(client, "up")] = median_of(
                    args.runs, put, RUN_TIMEOUT,
                    lambda: same_folder(local / "src" / "dir", server.root / "up" / "dir"), env,
                    clean_up)
    finally:
        shutil.rmtree(local, ignore_errors=True)

    print()
    print("| case (%d files of %d bytes, replies %d ms late) | ftpprobe | lftp mirror | ncftp -R |%s"
          % (args.files, args.size, args.delay, " ftpprobe before |" if args.baseline else ""))
    print("|---|---|---|---|%s" % ("---|" if args.baseline else ""))
    ok = True
    for direction in ("down", "up"):
        cells = []
        for client in clients:
            secs, run_ok, _ = results[(client, direction)]
            ok = ok and run_ok
            cells.append("%.1f s, %.1f round trips a file%s" % (
                secs, secs / (args.delay / 1000.0) / args.files, "" if run_ok else " (FAILED)"))
        print("| folder %s | %s |" % ("download" if direction == "down" else "upload", " | ".join(cells)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
