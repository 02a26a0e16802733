"""Failures that say why, through ftpprobe: a connect that fails names the
system's reason below "Failed to connect!" and in the log (a closed port,
a host name that is not found, a TLS handshake that gets plain text), and
a download that cannot write its local file names the system's reason
(no space left on the device, a read-only file system, no permission, a
file size limit).

The host name is looked up in a private mount namespace whose
nsswitch.conf says "hosts: files", so that the lookup sends nothing to
any name server; the full and the read-only file systems are small tmpfs
mounted there as well. Without mount namespaces those rows are skipped.
"""
import ctypes
import ctypes.util
import os
import resource
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest
from pathlib import Path

import probe_driver as pd
from ftpservers import PyftpdlibServer
from tlsservers import Certificate, VsftpdTlsServer

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
CLONE_NEWNS = 0x00020000
MS_RDONLY = 1
MS_BIND = 4096
MS_REC = 16384
MS_PRIVATE = 1 << 18
NOBODY = 65534


def _mount(source, target, fstype, flags, data=None):
    enc = lambda v: v.encode() if isinstance(v, str) else v
    if _libc.mount(enc(source), enc(target), enc(fstype), flags, enc(data)) != 0:
        err = ctypes.get_errno()
        raise OSError(err, "mount %s: %s" % (target, os.strerror(err)))


def in_private_mounts(*mounts):
    """A preexec_fn: ftpprobe gets a mount namespace of its own in which
    each (source, target, fstype, flags, data) is mounted."""
    def setup():
        if _libc.unshare(CLONE_NEWNS) != 0:
            raise OSError(ctypes.get_errno(), "unshare")
        _mount(None, "/", None, MS_REC | MS_PRIVATE)
        for m in mounts:
            _mount(*m)
    return setup


def mount_namespaces_work():
    """Whether this machine lets the test make a mount namespace and mount
    a tmpfs in it (as root, or where the kernel allows it)."""
    try:
        proc = subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs tmpfs /mnt"],
                              capture_output=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return proc.returncode == 0


NAMESPACES = mount_namespaces_work()


class ReasonCase(unittest.TestCase):
    def setUp(self):
        self.temp = Path(tempfile.mkdtemp(prefix="brisendal-reasons-"))
        self.addCleanup(shutil.rmtree, self.temp, True)

    def start(self, server):
        server.start()
        self.addCleanup(server.stop)
        return server


@pd.require_probe
class ConnectFailureTest(ReasonCase):

    def closed_port(self):
        # Bound and not listening, for the whole test: a connect to it is
        # refused, and no other program can take the port meanwhile.
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.addCleanup(s.close)
        return s.getsockname()[1]

    def files_only_lookup(self):
        nsswitch = self.temp / "nsswitch.conf"
        nsswitch.write_text("hosts: files\n")
        return in_private_mounts((str(nsswitch), "/etc/nsswitch.conf", None, MS_BIND))

    def test_a_failed_connect_says_why(self):
        closed = self.closed_port()
        cert = Certificate(self.temp / "cert")
        # An explicit TLS server greets in the clear: an implicit TLS
        # connect to it gets plain text where the handshake should be.
        plain_greeting = self.start(VsftpdTlsServer(cert)).port
        rows = [
            ("closed port", "ftp://127.0.0.1:%d/" % closed, None,
             "The connection to 127.0.0.1 port %d failed: Connection refused." % closed),
            ("host name not found", "ftp://nonexistent.invalid/", "lookup",
             'The host name "nonexistent.invalid" could not be found: Name or service not known.'),
            ("TLS handshake answered in plain text", "ftps://127.0.0.1:%d/" % plain_greeting, None,
             "The secure connection could not be set up: the server answered without encryption."),
        ]
        for label, url, needs, reason in rows:
            with self.subTest(case=label):
                if needs == "lookup" and not NAMESPACES:
                    self.skipTest("no mount namespace here: the name would be sent to a name server")
                preexec = self.files_only_lookup() if needs == "lookup" else None
                run = pd.run_probe("--log", "--timeout", "60", url, "ls", preexec_fn=preexec)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(run.messages, ["Failed to connect!\n" + reason], run.describe())
                self.assertIn(reason, run.texts, "the log says why too\n" + run.describe())
                self.assertIn("could not connect to ", run.err)
                self.assertIn(reason, run.err, run.describe())


@pd.require_probe
class LocalWriteFailureTest(ReasonCase):
    """A download whose local file cannot be made or written fails with the
    system's reason in its message, and leaves nothing behind."""

    def run_as_nobody(self):
        def setup():
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
        return setup

    def limit_file_size(self, limit):
        def setup():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        return setup

    def test_local_write_failures_name_the_reason(self):
        server = self.start(PyftpdlibServer())
        big = os.urandom(300000)
        server.root.joinpath("big.bin").write_bytes(big)
        drive = self.temp / "c"
        drive.mkdir()
        # A user other than root (ftpprobe runs as nobody when the test is
        # root) finds the folder without write permission.
        for p in (self.temp, drive):
            p.chmod(0o755)
        runtime = self.temp / "run"
        runtime.mkdir()
        runtime.chmod(0o777)
        as_nobody = self.run_as_nobody() if os.geteuid() == 0 else None
        rows = [
            ("no space left on the device", "full", True,
             lambda d: in_private_mounts(("tmpfs", str(d), "tmpfs", 0, "size=64k,mode=0777")),
             "The local file could not be written: No space left on device."),
            ("read-only file system", "ro", True,
             lambda d: in_private_mounts(("tmpfs", str(d), "tmpfs", MS_RDONLY, "mode=0777")),
             "The local file could not be created: Read-only file system."),
            ("permission denied", "locked", False, lambda d: as_nobody,
             "The local file could not be created: Permission denied."),
            ("file size limit", "limited", False, lambda d: self.limit_file_size(20000),
             "The local file could not be written: File too large."),
        ]
        for label, folder, needs_namespace, preexec_for, reason in rows:
            with self.subTest(case=label):
                if needs_namespace and not NAMESPACES:
                    self.skipTest("no mount namespace here for a small file system")
                dest = drive / folder
                dest.mkdir()
                dest.chmod(0o555 if folder == "locked" else 0o777)
                run = pd.run_probe("--passive", "--log", server.targets()["anonymous"].url(), "get", "big.bin",
                                   "c:/" + folder, preexec_fn=preexec_for(dest),
                                   env={"BRISENDAL_DRIVES": "C=%s" % drive, "XDG_RUNTIME_DIR": str(runtime)})
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(len(run.messages), 1, run.describe())
                lines = run.messages[0].splitlines()
                self.assertEqual(lines[:3], ["Failed to copy", "from 127.0.0.1 : big.bin", "to c:/%s/big.bin" % folder],
                                 run.describe())
                self.assertIn(reason, lines, run.describe())
                # In the namespace's own file systems nothing can be left;
                # here, nothing is.
                self.assertEqual(list(dest.iterdir()), [], run.describe())


if __name__ == "__main__":
    unittest.main()
