"""A site whose connection was lost connects again by itself, once, at the
next action, through ftpprobe against a real pyftpdlib that is restarted
between two commands (the restart ends the session's connection as a
server's restart or idle timeout does). ftpprobe waits between the
commands with idle-until; the test reads its log as it is printed
(stdbuf makes the output line-buffered) to know when a command is done.
"""
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
import types
import unittest
from pathlib import Path

import probe_driver as pd
from ftpservers import PyftpdlibServer
from tlsservers import Certificate, VsftpdTlsServer

WAIT = 30  # seconds: the bound of every wait for ftpprobe's output


class ProbeProcess:
    """ftpprobe running in the background, its stdout read line by line."""

    def __init__(self, *args):
        self.argv = [str(a) for a in args]
        # stdbuf makes ftpprobe's stdout line-buffered by preloading a small
        # library; the AddressSanitizer build's runtime refuses to start
        # behind a preloaded library unless told that this one is harmless.
        env = dict(os.environ)
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":verify_asan_link_order=0"
        self.proc = subprocess.Popen(["stdbuf", "-oL", str(pd.probe_path())] + self.argv,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, errors="replace", env=env)
        self.lines = []
        self._queue = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._err = []
        self._err_reader = threading.Thread(target=lambda: self._err.append(self.proc.stderr.read()), daemon=True)
        self._err_reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self._queue.put(line.rstrip("\n"))
        self._queue.put(None)

    def wait_for_line(self, text, count=1):
        """Until text has been printed count times (as a whole line); False
        after WAIT seconds or when ftpprobe ended first."""
        deadline = time.monotonic() + WAIT
        while self.lines.count(text) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            try:
                line = self._queue.get(timeout=left)
            except queue.Empty:
                return False
            if line is None:
                self._queue.put(None)
                return self.lines.count(text) >= count
            self.lines.append(line)
        return True

    def finish(self):
        """Waits for the end; the pd.Run of the whole output."""
        try:
            self.proc.wait(timeout=pd.RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._err_reader.join(WAIT)
        err = "".join(self._err)
        self._reader.join(WAIT)
        while not self._queue.empty():
            line = self._queue.get_nowait()
            if line is not None:
                self.lines.append(line)
        return pd.Run(self.argv, types.SimpleNamespace(returncode=self.proc.returncode,
                                                       stdout="\n".join(self.lines) + "\n", stderr=err))


@pd.require_probe
class ReconnectTest(unittest.TestCase):
    COMPLETE = "< 127.0.0.1 : 226 Transfer complete."
    LOST = "The server closed the connection; the next action connects again."
    AGAIN = "Connecting again to 127.0.0.1: the connection was lost."

    def setUp(self):
        self.temp = Path(tempfile.mkdtemp(prefix="brisendal-reconnect-"))
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.server = PyftpdlibServer(anonymous=False)
        self.server.start()
        self.addCleanup(self.server.stop)
        self.server.root.joinpath("a.txt").write_bytes(b"a")
        self.server.root.joinpath("pub").mkdir()
        self.server.root.joinpath("pub", "b.txt").write_bytes(b"bb")
        self.url = "ftp://user:secret@127.0.0.1:%d" % self.server.port

    def start_probe(self, *commands):
        probe = ProbeProcess("--log", "--timeout", "60", self.url, *commands)
        self.addCleanup(lambda: probe.proc.poll() is None and probe.proc.kill())
        return probe

    def test_a_restarted_server_is_connected_again_once(self):
        m1, m2 = self.temp / "m1", self.temp / "m2"
        probe = self.start_probe("idle-until", m1, "--", "ls", "pub", "--", "idle-until", m2, "--", "ls")
        # The connect has listed the login folder: the server restarts.
        self.assertTrue(probe.wait_for_line(self.COMPLETE), probe.lines)
        self.server.restart()
        self.assertTrue(probe.wait_for_line("* " + self.LOST), probe.lines)
        m1.touch()
        # "ls pub" connects again first, and lists.
        self.assertTrue(probe.wait_for_line(self.COMPLETE, 2), probe.lines)
        # A second restart: the session ends as every lost one did.
        self.server.restart()
        self.assertTrue(probe.wait_for_line("* The server closed the connection."), probe.lines)
        m2.touch()
        run = probe.finish()
        self.assertEqual(run.status, 1, run.describe())
        self.assertEqual(run.texts.count(self.LOST), 1, run.describe())
        self.assertEqual(run.texts.count(self.AGAIN), 1, run.describe())
        self.assertIn("Connected again.", run.texts, run.describe())
        self.assertEqual(run.texts[-1], "The server closed the connection.", run.describe())
        self.assertEqual(run.messages, [], "no box: the action itself succeeded\n" + run.describe())
        self.assertEqual(run.names(), [("F", "b.txt")], run.describe())
        # After the second login: the server's type and login folder again,
        # and then the action itself, without a listing of the login folder.
        again = run.commands[run.commands.index("USER user", 1):]
        self.assertEqual(pd.without_data_setup(again)[-4:], ["SYST", "PWD", "CWD /pub", run.listing_command()],
                         run.describe())
        self.assertIn('skipped "ls": the session has ended', run.err, run.describe())

    def test_a_reconnect_that_fails_fails_its_action_saying_why(self):
        m1 = self.temp / "m1"
        probe = self.start_probe("idle-until", m1, "--", "mkdir", "made", "--", "ls")
        self.assertTrue(probe.wait_for_line(self.COMPLETE), probe.lines)
        port = self.server.port
        self.server.stop()  # and it does not come back
        self.assertTrue(probe.wait_for_line("* " + self.LOST), probe.lines)
        m1.touch()
        run = probe.finish()
        self.assertEqual(run.status, 1, run.describe())
        self.assertIn(self.AGAIN, run.texts, run.describe())
        refused = "The connection to 127.0.0.1 port %d failed: Connection refused." % port
        self.assertEqual(run.messages, ["Failed to create folder\n127.0.0.1 : made\n\n\nFailed to connect!\n" + refused],
                         run.describe())
        self.assertIn('skipped "ls": the session has ended', run.err, run.describe())


    def test_a_secure_site_takes_the_same_certificate_again_without_asking(self):
        cert = Certificate(self.temp / "cert")
        server = VsftpdTlsServer(cert)
        server.start()
        self.addCleanup(server.stop)
        server.root.joinpath("c.txt").write_bytes(b"c")
        m1 = self.temp / "m1"
        probe = ProbeProcess("--log", "--timeout", "60", "--trust", cert.fingerprint,
                             "ftpes://127.0.0.1:%d" % server.port, "idle-until", m1, "--", "ls")
        self.addCleanup(lambda: probe.proc.poll() is None and probe.proc.kill())
        self.assertTrue(probe.wait_for_line("< 127.0.0.1 : 226 Directory send OK."), probe.lines)
        server.restart()
        self.assertTrue(probe.wait_for_line("* " + self.LOST), probe.lines)
        m1.touch()
        run = probe.finish()
        self.assertEqual(run.status, 0, run.describe())
        self.assertIn(("F", "c.txt"), run.names())
        # The certificate was asked about for the first connection only.
        self.assertEqual(sum(1 for l in run.lines if l.startswith("CERTIFICATE fingerprint: ")), 1, run.describe())
        self.assertIn("The certificate is the one the lost connection had.", run.texts, run.describe())
        self.assertEqual(sum(1 for t in run.texts if t.startswith("Secure connection: ")), 2, run.describe())
        self.assertEqual(run.commands.count("PROT P"), 2, run.describe())


if __name__ == "__main__":
    unittest.main()
