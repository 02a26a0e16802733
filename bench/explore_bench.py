#!/usr/bin/python3
"""Explore benchmark, run on demand (not part of ctest):

    /usr/bin/python3 bench/explore_bench.py [--build DIR] [--entries N] [--runs R]

Starts vsftpd on a loopback port with a folder of N (100,000) empty files
and, in the same run against the same server, times
  - ftpprobe ftp://127.0.0.1:PORT/ ls dir   (connect, log in, list, parse)
  - curl -s ftp://127.0.0.1:PORT/dir/       (connect, log in, LIST)
best of R (3) each, and prints both and their ratio (target <= 1.5).
Also prints ftpprobe's peak resident memory over those runs (target
< 100 MB), the time of "ftpprobe parse 1" on the saved listing, and the
output of build/bench_parse when it exists (target < 150 ms).
Output of both clients goes to /dev/null, so printing is not measured
beyond the writes themselves.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOP / "tests" / "servers"))
from ftpservers import VsftpdServer  # noqa: E402

from benchlib import best_of  # noqa: E402

RUN_TIMEOUT = 300


def make_entries(folder, count):
    folder.mkdir()
    for i in range(count):
        os.close(os.open(folder / ("file-%06d.dat" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.environ.get("BRISENDAL_BUILD", str(TOP / "build")))
    ap.add_argument("--entries", type=int, default=100000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    build = Path(args.build)
    probe = build / "ftpprobe"
    if not probe.exists():
        sys.exit("no ftpprobe at %s (build first, or give --build)" % probe)

    with VsftpdServer() as server:
        t0 = time.perf_counter()
        make_entries(server.root / "dir", args.entries)
        print("vsftpd on 127.0.0.1:%d, %d entries made in %.1f s"
              % (server.port, args.entries, time.perf_counter() - t0))
        url = "ftp://127.0.0.1:%d" % server.port

        ours, ours_ok, rss_kib = best_of(args.runs, [str(probe), url, "ls", "dir"], RUN_TIMEOUT)
        curl, curl_ok, _ = best_of(args.runs,
                                   ["curl", "-s", "--max-time", str(RUN_TIMEOUT), url + "/dir/"],
                                   RUN_TIMEOUT)

        with tempfile.TemporaryDirectory() as tmp:
            saved = Path(tmp) / "listing.txt"
            subprocess.run(["curl", "-s", "-o", str(saved), url + "/dir/"], check=True,
                           timeout=RUN_TIMEOUT)
            lines = saved.read_bytes().count(b"\n")
            parse, parse_ok, _ = best_of(args.runs, [str(probe), "parse", "1", str(saved)],
                                      RUN_TIMEOUT)

    print()
    print("explore of %d entries, best of %d:" % (args.entries, args.runs))
    print("  ftpprobe ls      %8.3f s%s" % (ours, "" if ours_ok else "  (FAILED runs)"))
    print("  curl LIST        %8.3f s%s" % (curl, "" if curl_ok else "  (FAILED runs)"))
    print("  ratio            %8.2f   (target <= 1.5)" % (ours / curl if curl else float("inf")))
    print("  ftpprobe peak RSS %7.1f MB (target < 100 MB)" % (rss_kib / 1024.0))
    print("  ftpprobe parse of the saved %d-line listing, process included: %.3f s%s"
          % (lines, parse, "" if parse_ok else "  (FAILED runs)"))

    bench_parse = build / "bench_parse"
    if bench_parse.exists():
        print()
        print("bench_parse (target < 150 ms):")
        out = subprocess.run([str(bench_parse)], capture_output=True, text=True, timeout=RUN_TIMEOUT)
        sys.stdout.write(out.stdout)
        if out.returncode != 0:
            print("  bench_parse exited %d: %s" % (out.returncode, out.stderr[-500:]))
    else:
        print("(no %s: parse benchmark skipped)" % bench_parse)


if __name__ == "__main__":
    main()
