#!/usr/bin/python3
"""Transfer benchmark, run on demand (not part of ctest):

    /usr/bin/python3 bench/transfer_bench.py [--build DIR] [--mib N] [--runs R]
                                             [--servers vsftpd,pyftpdlib]

Starts vsftpd and pyftpdlib on loopback ports and, in the same run against
the same servers, times the download and the upload of one file of N (512)
MiB of incompressible data by ftpprobe and by the peers curl, lftp and ncftp
(ncftpget, ncftpput), all in passive mode:
  - ftpprobe --passive URL get big.bin c:/down   (connect, log in, list the
    folder to learn that big.bin is a file, RETR)
  - ftpprobe --passive URL put c:/src/big.bin up
  - the peers' plain get and put of the same file
medians of R (3) runs each. Every copy is checked for its size and sampled
bytes. Prints one table (MB/s, 10^6 bytes a second, and the ratio to the
fastest peer: goal >= 1.0), and ftpprobe's peak resident memory during the
transfers of N MiB and of N/16 MiB (goal: flat, no larger for the larger
file). pyftpdlib's user login is used (its anonymous login may not write in
the root); vsftpd's is anonymous.
"""
import argparse
import os
import shutil
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOP / "tests" / "servers"))
from ftpservers import PyftpdlibServer, VsftpdServer  # noqa: E402

from benchlib import PEERS, Login, median_of, peer_get, peer_put  # noqa: E402

RUN_TIMEOUT = 600
MIB = 1 << 20
CLIENTS = ("ours",) + PEERS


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


def remove(*paths):
    def fn():
        for path in paths:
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


def login_of(server):
    if isinstance(server, PyftpdlibServer):
        return Login(server.port, server.USER, server.PASSWORD)
    return Login(server.port)


def measure(server, probes, local, size, runs, clients):
    """{(client, "down"|"up"): (seconds, ok, peak RSS KiB)} for one file size."""
    login = login_of(server)
    env = dict(os.environ, BRISENDAL_DRIVES="C=%s" % local, HOME=str(local))
    src_remote, src_local, got, _, up = prepare_files(server, local, size)
    down = got.parent
    out = {}
    for client in clients:
        if client in probes:
            get = [str(probes[client]), "--passive", login.url(), "get", "big.bin", "c:/down"]
            put = [str(probes[client]), "--passive", login.url(), "put", "c:/src/big.bin", "up"]
        else:
            get = peer_get(client, login, "big.bin", down)
            put = peer_put(client, login, src_local, "up")
        rss = probes["ours"].parent / "bench_peakrss" if client in probes else None
        out[(client, "down")] = median_of(runs, get, RUN_TIMEOUT,
                                          lambda: same_samples(src_remote, got, size), env,
                                          remove(got), rss)
        out[(client, "up")] = median_of(runs, put, RUN_TIMEOUT,
                                        lambda: same_samples(src_local, up, size), env, remove(up),
                                        rss)
    remove(src_remote, src_local, got, up)()
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.environ.get("BRISENDAL_BUILD", str(TOP / "build")))
    ap.add_argument("--mib", type=int, default=512)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--servers", default="vsftpd,pyftpdlib")
    ap.add_argument("--clients", default=",".join(CLIENTS), help="ours and peers to measure")
    ap.add_argument("--baseline", help="another ftpprobe (an older build), measured beside")
    args = ap.parse_args()

    probe = Path(args.build) / "ftpprobe"
    if not probe.exists():
        sys.exit("no ftpprobe at %s (build first, or give --build)" % probe)
    if not (Path(args.build) / "bench_peakrss").exists():
        sys.exit("no bench_peakrss beside ftpprobe (cmake --build ... --target bench_peakrss)")
    for peer in ("curl", "lftp", "ncftpget", "ncftpput"):
        if not shutil.which(peer):
            sys.exit("no %s (bash scripts/deps.sh installs the peers)" % peer)
    size = args.mib * MIB
    clients = tuple(c for c in CLIENTS if c in args.clients.split(","))
    probes = {"ours": probe}
    if args.baseline:
        probes["baseline"] = Path(args.baseline)
        clients += ("baseline",)
    shown = CLIENTS + (("baseline",) if args.baseline else ())
    results, rss = {}, {}
    for name in args.servers.split(","):
        kind = {"vsftpd": VsftpdServer, "pyftpdlib": lambda: PyftpdlibServer(anonymous=False)}[name]
        local = Path(tempfile.mkdtemp(prefix="bench-transfer-", dir=os.environ.get("BENCH_DIR")))
        try:
            with kind() as server:
                print("%s on 127.0.0.1:%d; %d MiB, median of %d, passive"
                      % (name, server.port, args.mib, args.runs), flush=True)
                results[name] = measure(server, probes, local, size, args.runs, clients)
                small = measure(server, probes, local, max(MIB, size // 16), 1, ("ours",))
                rss[name] = (max(results[name][("ours", d)][2] for d in ("down", "up")) / 1024.0,
                             max(small[("ours", d)][2] for d in ("down", "up")) / 1024.0)
        finally:
            shutil.rmtree(local, ignore_errors=True)

    print()
    print("| case | ftpprobe | curl | lftp | ncftp | ratio to the fastest peer |%s"
          % (" ftpprobe before |" if args.baseline else ""))
    print("|---|---|---|---|---|---|%s" % ("---|" if args.baseline else ""))
    all_ok = True
    for name, res in results.items():
        for direction in ("down", "up"):
            rates = {}
            for client in shown:
                secs, ok, _ = res.get((client, direction), (0.0, True, 0))
                all_ok = all_ok and ok
                rates[client] = (size / secs / 1e6 if secs else 0.0, ok)
            best = max([rates[p][0] for p in PEERS if rates[p][1]] or [0.0])
            cells = ["%.0f MB/s%s" % (r, "" if ok else " (FAILED)") for r, ok in
                     (rates[c] for c in shown)]
            before = (" %s |" % cells.pop()) if args.baseline else ""
            print("| %s, %s, passive | %s | %.2f |%s" % (
                "download" if direction == "down" else "upload", name, " | ".join(cells),
                rates["ours"][0] / best if best else 0.0, before))
    print()
    for name, (big, small) in rss.items():
        print("ftpprobe peak RSS on %s: %.1f MB for %d MiB, %.1f MB for %d MiB" % (
            name, big, args.mib, small, max(1, args.mib // 16)))
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main())
