#!/usr/bin/python3
"""The demonstration that scripts/run.sh starts without arguments.

  demo.py [--build DIR] [--demo DIR] [--program PATH]

Starts the project's pyftpdlib server (tests/servers/run_pyftpdlib.py) on a
free loopback port, serving a small sample tree in DIR/demo/site (made
afresh each time); writes the demo profile DIR/demo/Brisendal.dat with the
default sites and the site "Brisendal Demo Server" for that server (with
DIR/profiletool; a profile from an earlier demo keeps its layout and
settings); starts Brisendal on it and stops the server when the window
closes. --demo puts the demo elsewhere than DIR/demo; --program replaces
DIR/brisendal (tests start a stand-in).
Needs Debian's /usr/bin/python3, where pyftpdlib lives.
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
SERVER = TOP / "tests" / "servers" / "run_pyftpdlib.py"
HOST = "127.0.0.1"
SITE_LABEL = "Brisendal Demo Server"
# The demo server's named account; the password is a setting (default
# "secret"), never anything but a loopback demonstration's.
USER = "user"
PASSWORD = os.environ.get("BRISENDAL_DEMO_PASSWORD", "secret")
START_TIMEOUT = 10.0

SAMPLE_FILES = {
    "readme.txt": "This is the sample tree of Brisendal's demonstration server.\n"
                  "Anonymous users may read everywhere and write in pub/.\n",
    "docs/guide.txt": "Connect the site, explore its folders, copy files in both directions.\n",
    "docs/notes/changes.txt": "A folder inside a folder.\n",
    "src/hello.c": "#include <stdio.h>\nint main(void) { puts(\"hello\"); return 0; }\n",
    "src/Makefile": "hello: hello.c\n\tcc -o hello hello.c\n",
    "pub/upload-here.txt": "Files copied here stay until the next demonstration.\n",
}


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind((HOST, 0))
        return s.getsockname()[1]


def make_sample_tree(root):
    shutil.rmtree(root, ignore_errors=True)
    for rel, text in SAMPLE_FILES.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    (root / "data.bin").write_bytes(bytes(range(256)) * 64)  # a binary file of 16 KB


def wait_for_greeting(port, proc):
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            return False
        try:
            with socket.create_connection((HOST, port), timeout=2.0) as s:
                if s.recv(256).startswith(b"220"):
                    return True
        except OSError:
            time.sleep(0.1)
    return False


def start_server(root, log):
    """The server process and its port; None when it would not start."""
    for _attempt in range(3):  # a port taken between probe and bind: another one
        port = free_port()
        pasv = free_port()
        argv = ["/usr/bin/python3", str(SERVER), "--root", str(root), "--port", str(port),
                "--pasv-min", str(pasv), "--pasv-max", str(pasv + 20),
                "--user", USER, "--password", PASSWORD]
        with open(log, "ab") as out:
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        if wait_for_greeting(port, proc):
            return proc, port
        stop_server(proc)
    return None, None


def stop_server(proc):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(5)
    except ProcessLookupError:
        pass
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(5)


class Ended(Exception):
    """SIGTERM or SIGHUP reached the demonstration."""


def on_end_signal(signum, _frame):
    raise Ended(signum)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=str(TOP / "build"))
    ap.add_argument("--demo")
    ap.add_argument("--program")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, on_end_signal)
    signal.signal(signal.SIGHUP, on_end_signal)
    build = Path(args.build).resolve()
    program = args.program or str(build / "brisendal")
    demo = Path(args.demo).resolve() if args.demo else build / "demo"
    demo.mkdir(parents=True, exist_ok=True)
    site_root = demo / "site"
    profile = demo / "Brisendal.dat"

    make_sample_tree(site_root)
    proc, port = start_server(site_root, demo / "server.log")
    if proc is None:
        print("demo: the FTP server did not start; see %s" % (demo / "server.log"), file=sys.stderr)
        return 1
    try:
        subprocess.run([str(build / "profiletool"), "site", str(profile), SITE_LABEL, HOST, str(port),
                        "--comment", "the demonstration server started by scripts/run.sh"],
                       check=True, stdin=subprocess.DEVNULL)
        print("Brisendal demonstration:")
        print("  FTP server   ftp://%s:%d/ (pyftpdlib), anonymous or user \"%s\" password \"%s\"" %
              (HOST, port, USER, PASSWORD))
        print("  its files    %s" % site_root)
        print("  profile      %s (the default sites and \"%s\")" % (profile, SITE_LABEL))
        print("  The server stops when the Brisendal window closes.")
        sys.stdout.flush()
        # Ctrl+C in the terminal ends the window (same process group), then
        # the server below; a SIGTERM or SIGHUP to this script ends both.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        window = subprocess.Popen([program, str(profile)], stdin=subprocess.DEVNULL)
        try:
            return window.wait()
        except Ended:
            window.terminate()
            try:
                window.wait(10)
            except subprocess.TimeoutExpired:
                window.kill()
            return 1
    finally:
        stop_server(proc)
        print("Demonstration server stopped.")


if __name__ == "__main__":
    sys.exit(main())
