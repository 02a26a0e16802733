#!/usr/bin/python3
"""FTP over TLS transfer benchmark, run on demand (not part of ctest):

    /usr/bin/python3 bench/tls_transfer_bench.py [--build DIR] [--mib N] [--runs R]

Starts vsftpd with explicit TLS (a certificate made now by openssl,
require_ssl_reuse on) on a loopback port and, in the same run against the
same server, times the download and the upload of one file of N MiB (1024:
1 GiB) of incompressible data, passive mode on both sides:
  - ftpprobe --passive --trust FP ftpes://127.0.0.1:PORT get big.bin c:/down
  - curl -s --ssl-reqd --cacert CERT -o FILE ftp://127.0.0.1:PORT/big.bin
  - ftpprobe --passive --trust FP ftpes://127.0.0.1:PORT put c:/src/big.bin up
  - curl -s --ssl-reqd --cacert CERT -T FILE ftp://127.0.0.1:PORT/up/
best of R (3) each; prints the times and the ratios to curl (target: at
most 1.0 both ways, at least as fast as curl). Every copy is checked for
its size and sampled bytes.
"""
import argparse
import os
import shutil
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOP / "tests" / "servers"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from tlsservers import Certificate, VsftpdTlsServer  # noqa: E402

from benchlib import best_of  # noqa: E402
from transfer_bench import MIB, RUN_TIMEOUT, prepare_files, remove, same_samples  # noqa: E402


def measure(server, cert, probe, local, size, runs):
    url = "ftpes://127.0.0.1:%d" % server.port
    curl_url = "ftp://127.0.0.1:%d" % server.port
    env = dict(os.environ, BRISENDAL_DRIVES="C=%s" % local)
    src_remote, src_local, got, got_curl, up = prepare_files(server, local, size)
    ours = [str(probe), "--passive", "--trust", cert.fingerprint, url]
    curl = ["curl", "-s", "--max-time", str(RUN_TIMEOUT), "--ssl-reqd", "--cacert", str(cert.cert)]
    out = {}
    out["ours down"] = best_of(runs, ours + ["get", "big.bin", "c:/down"], RUN_TIMEOUT,
                               lambda: same_samples(src_remote, got, size), env, remove(got))
    out["curl down"] = best_of(runs, curl + ["-o", str(got_curl), curl_url + "/big.bin"], RUN_TIMEOUT,
                               lambda: same_samples(src_remote, got_curl, size), None, remove(got_curl))
    out["ours up"] = best_of(runs, ours + ["put", "c:/src/big.bin", "up"], RUN_TIMEOUT,
                             lambda: same_samples(src_local, up, size), env, remove(up))
    out["curl up"] = best_of(runs, curl + ["-T", str(src_local), curl_url + "/up/"], RUN_TIMEOUT,
                             lambda: same_samples(src_local, up, size), None, remove(up))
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
    local = Path(tempfile.mkdtemp(prefix="bench-tls-", dir=os.environ.get("BENCH_DIR")))
    try:
        cert = Certificate(local / "cert")
        with VsftpdTlsServer(cert) as server:
            print("vsftpd (explicit TLS) on 127.0.0.1:%d; %d MiB, best of %d, passive"
                  % (server.port, args.mib, args.runs))
            res = measure(server, cert, probe, local, args.mib * MIB, args.runs)
    finally:
        shutil.rmtree(local, ignore_errors=True)
    print()
    for name in ("ours down", "curl down", "ours up", "curl up"):
        secs, ok, _ = res[name]
        print("  %-10s %8.3f s  %6.0f MiB/s%s" % (name, secs, args.mib / secs if secs else 0,
                                                 "" if ok else "  (FAILED runs)"))
    down = res["ours down"][0] / res["curl down"][0]
    up = res["ours up"][0] / res["curl up"][0]
    print("  ratio download %6.2f   (target <= 1.0) %s" % (down, "ok" if down <= 1.0 else "MISSED"))
    print("  ratio upload   %6.2f   (target <= 1.0) %s" % (up, "ok" if up <= 1.0 else "MISSED"))
    ok = all(r[1] for r in res.values())
    return 0 if ok and down <= 1.0 and up <= 1.0 else 1


if __name__ == "__main__":
    sys.exit(main())
