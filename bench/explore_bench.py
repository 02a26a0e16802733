#!/usr/bin/python3
"""Explore benchmark, run on demand (not part of ctest):

    /usr/bin/python3 bench/explore_bench.py [--build DIR] [--entries N] [--small N]
                                            [--runs R] [--small-runs R]

Starts vsftpd on a loopback port with a folder of N (100,000) empty files
and one of --small (10), and in the same run against the same server times
ftpprobe and the peers curl, lftp and ncftp (ncftpls -l), each connecting,
logging in and listing (LIST) the folder in passive mode:
  - ftpprobe --passive ftp://127.0.0.1:PORT/ ls dir   (connect, log in, list, parse)
  - curl -s ftp://127.0.0.1:PORT/dir/, lftp -c "open ...; ls dir", ncftpls -l URL
medians of --small-runs (21) for the small folder and of R (3) for the large
one, with every client's peak resident memory over the large listings
(started through build/bench_peakrss, see benchlib.timed).
Goals: the small folder within 1.2 times curl's time; the large one under
25 MB peak for ftpprobe. Also prints the time of "ftpprobe parse 1" on the
saved large listing, and the output of build/bench_parse when it exists.
Output of all clients goes to /dev/null.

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

from benchlib import PEERS, Login, best_of, median_of, peer_list  # noqa: E402

RUN_TIMEOUT = 300
WINDOW_TIMEOUT = 1200
CLIENTS = ("ours",) + PEERS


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


def argv_of(client, probes, login, folder):
    if client in probes:
        return [str(probes[client]), "--passive", login.url(), "ls", folder]
    return peer_list(client, login, folder)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.environ.get("BRISENDAL_BUILD", str(TOP / "build")))
    ap.add_argument("--entries", type=int, default=100000)
    ap.add_argument("--small", type=int, default=10)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--small-runs", type=int, default=21)
    ap.add_argument("--baseline", help="another ftpprobe (an older build), measured beside")
    args = ap.parse_args()

    build = Path(args.build)
    probe = build / "ftpprobe"
    if not probe.exists():
        sys.exit("no ftpprobe at %s (build first, or give --build)" % probe)
    if not (build / "bench_peakrss").exists():
        sys.exit("no bench_peakrss beside ftpprobe (cmake --build ... --target bench_peakrss)")

    probes = {"ours": probe}
    clients = CLIENTS
    if args.baseline:
        probes["baseline"] = Path(args.baseline)
        clients = CLIENTS + ("baseline",)
    small, large = {}, {}
    with tempfile.TemporaryDirectory() as home, VsftpdServer() as server:
        env = dict(os.environ, HOME=home)  # the peers' settings and histories go there
        t0 = time.perf_counter()
        make_entries(server.root / "small", args.small)
        make_entries(server.root / "dir", args.entries)
        print("vsftpd on 127.0.0.1:%d, %d and %d entries made in %.1f s"
              % (server.port, args.small, args.entries, time.perf_counter() - t0), flush=True)
        login = Login(server.port)
        # Interleaved, so that a slow spell of the machine falls on all alike.
        for _ in range(args.small_runs):
            for client in clients:
                small.setdefault(client, []).append(
                    median_of(1, argv_of(client, probes, login, "small"), RUN_TIMEOUT, env=env))
        for client in clients:
            large[client] = median_of(args.runs, argv_of(client, probes, login, "dir"), RUN_TIMEOUT,
                                      env=env, rss=build / "bench_peakrss")

        with tempfile.TemporaryDirectory() as tmp:
            saved = Path(tmp) / "listing.txt"
            subprocess.run(["curl", "-s", "-o", str(saved), login.url("dir/")], check=True,
                           timeout=RUN_TIMEOUT)
            lines = saved.read_bytes().count(b"\n")
            parse, parse_ok, _ = best_of(args.runs, [str(probe), "parse", "1", str(saved)],
                                         RUN_TIMEOUT)

        # Last: it renames files of the folder on the server.
        window = run_window_bench(build, server, args.runs)

    def median(rows):
        times = sorted(r[0] for r in rows)
        return times[len(times) // 2], all(r[1] for r in rows)

    print()
    extra = " ftpprobe before |" if args.baseline else ""
    print("| case | ftpprobe | curl | lftp | ncftp | ratio to curl |" + extra)
    print("|---|---|---|---|---|---|" + ("---|" if args.baseline else ""))

    def row(case, cells, ratio):
        before = (" %s |" % cells.pop()) if args.baseline else ""
        print("| %s | %s | %.2f |%s" % (case, " | ".join(cells), ratio, before))
    cells, times = [], {}
    for client in clients:
        secs, ok = median(small[client])
        times[client] = secs
        cells.append("%.1f ms%s" % (secs * 1000, "" if ok else " (FAILED)"))
    row("connect + LIST of %d entries" % args.small, cells, times["ours"] / times["curl"])
    cells = ["%.2f s%s" % (large[c][0], "" if large[c][1] else " (FAILED)") for c in clients]
    row("connect + LIST of %d entries" % args.entries, cells, large["ours"][0] / large["curl"][0])
    cells = ["%.1f MB" % (large[c][2] / 1024.0) for c in clients]
    row("connect + LIST of %d entries, peak memory" % args.entries, cells,
        large["ours"][2] / large["curl"][2])
    print()
    print("ftpprobe parse of the saved %d-line listing, process included: %.3f s%s"
          % (lines, parse, "" if parse_ok else "  (FAILED runs)"))

    print_window(window, large["curl"][0], large["curl"][2])

    bench_parse = build / "bench_parse"
    if bench_parse.exists():
        print()
        print("bench_parse:")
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
    ok = all(r[1] for rows in small.values() for r in rows) and all(r[1] for r in large.values())
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
