#!/usr/bin/python3
"""Transfer benchmark, run on demand (not part of ctest):

    /usr/bin/python3 bench/transfer_bench.py [--build DIR] [--mib N] [--runs R]

Starts vsftpd on a loopback port and, in the same run against the same
server, times the download and the upload of one file of N MiB (1024:
1 GiB) of incompressible data, passive mode on both sides:
  - ftpprobe --passive ftp://127.0.0.1:PORT get big.bin c:/down   (connect, log in,
    list the folder to learn that big.bin is a file, RETR)
  - curl -s -o FILE ftp://127.0.0.1:PORT/big.bin
  - ftpprobe --passive ftp://127.0.0.1:PORT put c:/src/big.bin up
  - curl -s -T FILE ftp://127.0.0.1:PORT/up/
best of R (3) each, and prints the times and the ratios to curl (targets:
at most 1.1 for the download, at most 1.5 for the upload, whose send path
keeps its chunks of 2048 bytes). Every copy is checked for its size and
sampled bytes. It also prints ftpprobe's peak resident memory during the
1 GiB transfers and during the same transfers of a file of 1/16 the size
(target: under 40 MB, and no larger for the larger file).
"""
import argparse
import os
import shutil
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOP / "tests" / "servers"))
from ftpservers import VsftpdServer  # noqa: E402

from benchlib import best_of  # noqa: E402

RUN_TIMEOUT = 600
MIB = 1 << 20


def make_source(path, size):
    block = os.urandom(MIB)
    with open(path, "wb") as f:
        for i in range(size // MIB):
            # A different first byte per block: no repeated blocks.
            f.write(bytes([i & 0xFF]) + block[1:])


def same_samples(a, b, size):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        if os.fstat(fa.fileno()).st_size != size or os.fstat(fb.fileno()).st_size != size:
            return False
        for offset in (0, size // 3, size // 2, size - 4096):
            fa.seek(offset)
            fb.seek(offset)
            if fa.read(4096) != fb.read(4096):
                return False
    return True


def remove(path):
    def fn():
        if os.path.lexists(path):
            os.unlink(path)
    return fn


def prepare_files(server, local, size):
    """The source on both sides and where the copies go: (remote source,
    local source, our download, curl's download, the upload's target)."""
    src_remote = server.root / "big.bin"
    src_local = local / "src" / "big.bin"
    for p in (local / "src", local / "down", local / "curl"):
        p.mkdir(parents=True, exist_ok=True)
    (server.root / "up").mkdir(exist_ok=True)
    make_source(src_remote, size)
    shutil.copyfile(src_remote, src_local)
    return (src_remote, src_local, local / "down" / "big.bin", local / "curl" / "big.bin",
            server.root / "up" / "big.bin")


def measure(server, probe, local, size, runs, with_curl):
    """Times of one file size: {name: (seconds, ok, peak RSS KiB)}."""
    url = "ftp://127.0.0.1:%d" % server.port
    env = dict(os.environ, BRISENDAL_DRIVES="C=%s" % local)
    src_remote, src_local, got, got_curl, up = prepare_files(server, local, size)
    out = {}
    out["ours down"] = best_of(runs, [str(probe), "--passive", url, "get", "big.bin", "c:/down"],
                               RUN_TIMEOUT, lambda: same_samples(src_remote, got, size), env,
                               remove(got))
    out["ours up"] = best_of(runs, [str(probe), "--passive", url, "put", "c:/src/big.bin", "up"],
                             RUN_TIMEOUT, lambda: same_samples(src_local, up, size), env,
                             remove(up))
    if with_curl:
        out["curl down"] = best_of(runs, ["curl", "-s", "--max-time", str(RUN_TIMEOUT), "-o",
                                          str(got_curl), url + "/big.bin"],
                                   RUN_TIMEOUT, lambda: same_samples(src_remote, got_curl, size),
                                   None, remove(got_curl))
        out["curl up"] = best_of(runs, ["curl", "-s", "--max-time", str(RUN_TIMEOUT), "-T",
                                        str(src_local), url + "/up/"],
                                 RUN_TIMEOUT, lambda: same_samples(src_local, up, size), None,
                                 remove(up))
    for p in (src_remote, src_local, got, got_curl, up):
        if p.exists():
            p.unlink()
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.environ.get("BRISENDAL_BUILD", str(TOP / "build")))
    ap.add_argument("--mib", type=int, default=1024)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    probe = Path(args.build) / "ftpprobe"
    if not probe.exists():
        sys.exit("no ftpprobe at %s (build first, or give --build)" % probe)
    size = args.mib * MIB
    local = Path(tempfile.mkdtemp(prefix="bench-transfer-", dir=os.environ.get("BENCH_DIR")))
    try:
        with VsftpdServer() as server:
            print("vsftpd on 127.0.0.1:%d; %d MiB, best of %d, passive" % (server.port, args.mib, args.runs))
            big = measure(server, probe, local, size, args.runs, True)
            small = measure(server, probe, local, max(MIB, size // 16), 1, False)
    finally:
        shutil.rmtree(local, ignore_errors=True)

    def line(name, rec):
        secs, ok, _ = rec
        return "  %-14s %8.3f s  %6.0f MiB/s%s" % (name, secs, args.mib / secs if secs else 0,
                                                  "" if ok else "  (FAILED runs)")
    print()
    for name in ("ours down", "curl down", "ours up", "curl up"):
        print(line(name, big[name]))
    down = big["ours down"][0] / big["curl down"][0]
    up = big["ours up"][0] / big["curl up"][0]
    print("  ratio download %6.2f   (target <= 1.1) %s" % (down, "ok" if down <= 1.1 else "MISSED"))
    print("  ratio upload   %6.2f   (target <= 1.5) %s" % (up, "ok" if up <= 1.5 else "MISSED"))
    rss_big = max(big["ours down"][2], big["ours up"][2]) / 1024.0
    rss_small = max(small["ours down"][2], small["ours up"][2]) / 1024.0
    print("  ftpprobe peak RSS %6.1f MB for %d MiB, %6.1f MB for %d MiB (target < 40 MB, "
          "independent of the size)" % (rss_big, args.mib, rss_small, max(1, args.mib // 16)))
    ok = all(r[1] for r in list(big.values()) + list(small.values()))
    return 0 if ok and down <= 1.1 and up <= 1.5 and rss_big < 40 else 1


if __name__ == "__main__":
    sys.exit(main())
