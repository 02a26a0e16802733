"""The test servers themselves: they serve what the other tests rely on
and are gone after stop(); the scripted server reports every departure
from its transcript."""
import ftplib
import os
import socket
import subprocess
import unittest

import probe_driver  # noqa: F401  (puts tests/servers on sys.path)
import scripted_ftpd as S
from ftpservers import SERVER_KINDS, make_server


class RealServerHarnessTest(unittest.TestCase):

    def test_servers_serve_both_modes_and_stop(self):
        for kind in SERVER_KINDS:
            with self.subTest(server=kind):
                server = make_server(kind)
                server.start()
                self.addCleanup(server.stop)
                pid, port = server.proc.pid, server.port
                for login, target in server.targets().items():
                    target.make_file(target.join(target.work, "probe.txt"), b"12345")
                    for curl_mode in ([], ["--ftp-port", "127.0.0.1"]):
                        args = ["curl", "-s", "--max-time", "20"] + curl_mode + [
                            target.url(target.work or None) + "/"]
                        if target.user:
                            args[1:1] = ["--user", "%s:%s" % (target.user, target.password)]
                        out = subprocess.run(args, capture_output=True, text=True, timeout=30)
                        self.assertEqual(out.returncode, 0, (login, curl_mode, out.stderr))
                        self.assertRegex(out.stdout, r"\b5 .* probe\.txt", (login, curl_mode))
                server.stop()
                with self.assertRaises(ProcessLookupError):
                    os.kill(pid, 0)
                with self.assertRaises(OSError):
                    socket.create_connection(("127.0.0.1", port), timeout=2).close()


class ScriptedServerHarnessTest(unittest.TestCase):

    def connect(self, server):
        ftp = ftplib.FTP()
        ftp.connect("127.0.0.1", server.port, timeout=10)
        self.addCleanup(ftp.close)
        return ftp

    def test_departures_are_reported(self):
        # (label, transcript, what the client sends, expected error fragment)
        rows = [
            ("wrong command", [(None, b"220 hi\r\n"), ("USER u", b"331 pw\r\n")], ["USER x"],
             "expected 'USER u', got 'USER x'"),
            ("command after the end", [(None, b"220 hi\r\n")], ["NOOP"],
             "command after the end of the transcript: 'NOOP'"),
        ]
        for label, steps, sends, fragment in rows:
            with self.subTest(case=label):
                with S.ScriptedServer(steps, timeout=5) as server:
                    ftp = self.connect(server)
                    for line in sends:
                        with self.assertRaises(ftplib.error_perm):
                            ftp.sendcmd(line)
                    ftp.close()
                    self.assertTrue(server.wait_done(10))
                self.assertTrue(any(fragment in e for e in server.errors), server.errors)
                self.assertEqual(server.sessions, [sends])

    def test_waits_are_bounded(self):
        with S.ScriptedServer([[(None, b"220 hi\r\n")], [(None, b"220 again\r\n")]],
                              timeout=1) as server:
            self.assertTrue(server.wait_done(10), "the server gave up waiting by itself")
        self.assertEqual(server.errors, ["no connection 1 within 1 s"])


if __name__ == "__main__":
    unittest.main()
