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

Then the real program on the same server (build/bench_content_window
--explore under scripts/with-xvfb.sh, when built): the site connected with
the folder as its login folder, R times, timed from the connect to the
content list's first paint of the 100,000 rows (against curl's LIST:
target <= 1.5) and from the final LIST reply to that paint (target < 1 s);
End of the details list to its paint; the program's peak resident memory
with the folder shown (target < 150 MB); and a second listing with 1,000
names changed on the server, from its final reply to the list showing the
new names (target < 200 ms). The merge alone is build/bench_explorer_merge
(printed too when built).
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
WINDOW_TIMEOUT = 1200


def make_entries(folder, count):
    folder.mkdir()
    for i in range(count):
        os.close(os.open(folder / ("file-%06d.dat" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def run_window_bench(build, server, runs):
    """The FIGURE lines of bench_content_window --explore as a dict, or None."""
    bench = build / "bench_content_window"
    if not bench.exists():
        print("(no %s: the window figures are skipped)" % bench)
        return None
    argv = [str(TOP / "scripts" / "with-xvfb.sh"), str(bench), "--explore", str(server.port), "dir",
            str(server.root), str(runs)]
    out = subprocess.run(argv, capture_output=True, text=True, timeout=WINDOW_TIMEOUT)
    sys.stdout.write("".join(l + "\n" for l in out.stdout.splitlines() if l.startswith("run ")))
    if out.returncode != 0:
        print("  bench_content_window exited %d: %s" % (out.returncode, out.stderr[-800:]))
        return None
    figures = {}
    for line in out.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "FIGURE":
            figures[parts[1]] = float(parts[2])
    return figures


def print_window(f, curl, curl_rss_kib):
    if not f:
        return
    explore = f["explore_best_ms"] / 1000.0
    print()
    print("the program (its window, details view) on the same folder, %d rows:" % f["rows"])
    print("  connect to the list's first screen, best   %8.3f s  (median %.3f s)"
          % (explore, f["explore_median_ms"] / 1000.0))
    print("  curl LIST (same run)                       %8.3f s" % curl)
    print("  ratio                                      %8.2f    (target <= 1.5)"
          % (explore / curl if curl else float("inf")))
    print("  final LIST reply to the first screen       %8.1f ms (median; max %.1f; target < 1000)"
          % (f["list_reply_to_screen_median_ms"], f["list_reply_to_screen_max_ms"]))
    print("  End of the details list to its paint       %8.1f ms" % f["scroll_end_ms"])
    print("  peak RSS with the folder shown             %8.1f MB (now %.1f MB; target < 150; curl %.1f MB)"
          % (f["rss_peak_mb"], f["rss_now_mb"], curl_rss_kib / 1024.0))
    print("  second listing (%d names changed): final reply to the list showing them %.1f ms (target < 200)"
          % (f["renamed"], f["second_listing_reply_to_screen_ms"]))
    print("  peak RSS after the second listing          %8.1f MB" % f["rss_peak_after_second_mb"])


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
        curl, curl_ok, curl_rss_kib = best_of(args.runs,
                                   ["curl", "-s", "--max-time", str(RUN_TIMEOUT), url + "/dir/"],
                                   RUN_TIMEOUT)

        with tempfile.TemporaryDirectory() as tmp:
            saved = Path(tmp) / "listing.txt"
            subprocess.run(["curl", "-s", "-o", str(saved), url + "/dir/"], check=True,
                           timeout=RUN_TIMEOUT)
            lines = saved.read_bytes().count(b"\n")
            parse, parse_ok, _ = best_of(args.runs, [str(probe), "parse", "1", str(saved)],
                                      RUN_TIMEOUT)

        # Last: it renames files of the folder on the server.
        window = run_window_bench(build, server, args.runs)

    print()
    print("explore of %d entries, best of %d:" % (args.entries, args.runs))
    print("  ftpprobe ls      %8.3f s%s" % (ours, "" if ours_ok else "  (FAILED runs)"))
    print("  curl LIST        %8.3f s%s" % (curl, "" if curl_ok else "  (FAILED runs)"))
    print("  ratio            %8.2f   (target <= 1.5)" % (ours / curl if curl else float("inf")))
    print("  ftpprobe peak RSS %7.1f MB (target < 100 MB)" % (rss_kib / 1024.0))
    print("  ftpprobe parse of the saved %d-line listing, process included: %.3f s%s"
          % (lines, parse, "" if parse_ok else "  (FAILED runs)"))
    print_window(window, curl, curl_rss_kib)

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

    bench_merge = build / "bench_explorer_merge"
    if bench_merge.exists():
        print()
        print("bench_explorer_merge (the merge alone, target < 200 ms):")
        out = subprocess.run([str(bench_merge)], capture_output=True, text=True, timeout=RUN_TIMEOUT)
        sys.stdout.write(out.stdout)


if __name__ == "__main__":
    main()
