#!/usr/bin/env python3
"""Local copy benchmark: ftpprobe's local copy of a 1 GiB file against cp.

Runs on demand (not a test):  python3 bench/bench_localcopy.py [BUILD_DIR]

Both copies read the same source (a 1 GiB file of incompressible data, no
holes) into a fresh destination on the same file system, alternating, after
one warm-up copy each so that both read from the page cache. The median wall
time of each is compared; the goal is a ratio of at most 1.2. The figures and
the ratio are printed; the exit status is 1 when the goal is missed.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZE = 1 << 30
ROUNDS = 3
GOAL = 1.2


def make_source(path):
    block = os.urandom(1 << 20)
    with open(path, "wb") as f:
        for i in range(SIZE // len(block)):
            # A different first byte per block keeps the data incompressible
            # and free of repeated blocks.
            f.write(bytes([i & 0xFF]) + block[1:])


def timed(cmd, env, dest_file):
    if os.path.exists(dest_file):
        os.unlink(dest_file)
    start = time.monotonic()
    subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)
    elapsed = time.monotonic() - start
    if os.path.getsize(dest_file) != SIZE:
        raise SystemExit("copy incomplete: %s" % " ".join(cmd))
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.environ.get(
        "BRISENDAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "build"))
    probe = os.path.join(build, "ftpprobe")
    if not os.access(probe, os.X_OK):
        raise SystemExit("ftpprobe not found in %s (build it first)" % build)
    root = tempfile.mkdtemp(prefix="bench-localcopy-", dir=os.environ.get("BENCH_DIR"))
    try:
        os.makedirs(os.path.join(root, "src"))
        os.makedirs(os.path.join(root, "ours"))
        os.makedirs(os.path.join(root, "cp"))
        source = os.path.join(root, "src", "big.bin")
        make_source(source)
        env = dict(os.environ, BRISENDAL_DRIVES="C=%s" % root)
        ours_cmd = [probe, "local", "copy", "c:/src/big.bin", "c:/ours"]
        cp_cmd = ["cp", source, os.path.join(root, "cp", "big.bin")]
        ours_dest = os.path.join(root, "ours", "big.bin")
        cp_dest = os.path.join(root, "cp", "big.bin")

        timed(ours_cmd, env, ours_dest)  # warm-up
        timed(cp_cmd, env, cp_dest)
        ours, cps = [], []
        for _ in range(ROUNDS):
            ours.append(timed(ours_cmd, env, ours_dest))
            cps.append(timed(cp_cmd, env, cp_dest))
        with open(source, "rb") as a, open(ours_dest, "rb") as b:
            for offset in (0, SIZE // 2, SIZE - 4096):
                a.seek(offset)
                b.seek(offset)
                if a.read(4096) != b.read(4096):
                    raise SystemExit("copy differs at %d" % offset)

        t_ours, t_cp = statistics.median(ours), statistics.median(cps)
        ratio = t_ours / t_cp if t_cp > 0 else float("inf")
        print("local copy of 1 GiB, median of %d rounds" % ROUNDS)
        print("  ftpprobe local copy: %.3f s  (%s)" % (t_ours, ", ".join("%.3f" % t for t in ours)))
        print("  cp:                  %.3f s  (%s)" % (t_cp, ", ".join("%.3f" % t for t in cps)))
        print("  ratio ours/cp: %.2f (goal <= %.1f) %s" % (ratio, GOAL, "ok" if ratio <= GOAL else "MISSED"))
        return 0 if ratio <= GOAL else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
