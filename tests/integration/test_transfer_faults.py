"""Transfers that go wrong, through ftpprobe: Stop while the final reply
is already waiting, data connections that are reset or deliver less than
announced, uploads that the server cuts short, refused downloads over
existing files, and symbolic links in the local destination. A failed file
is never reported as copied, a move never deletes its source then, and the
local destination keeps what it held before.

The exact sequences (resets, short data, an early final reply) come from
the scripted server; what real servers show on demand runs against
pyftpdlib and vsftpd.
"""
import os
import re
import shutil
import stat
import unittest

import probe_driver as pd
import scripted_ftpd as S
from ftpservers import make_server
from test_transfer import LOGINS, MODES, ROWS, TransferCase

LISTING = b"-rw-r--r--   1 ftp  ftp      10 Jan 12  2001 f.bin\r\n"


def data_command(mode):
    if mode == "passive":
        return ("PASV", S.Pasv())
    return (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n")


def retrieve(mode, transfer, name="f.bin"):
    """Login, the listings ftpprobe reads, then TYPE I, PORT or PASV and
    the RETR of name answered with the actions of transfer."""
    return (S.login() + S.listing(mode, LISTING) + S.listing(mode, LISTING)
            + [("TYPE I", b"200 Type set to I.\r\n"), data_command(mode),
               (re.escape("RETR /home/u/" + name), transfer)])


def leftovers(folder):
    """Names in folder that a transfer may have left behind (its temporary
    files among them)."""
    return sorted(os.listdir(folder))


class ScriptedCase(TransferCase):

    def play(self, steps, *args, options=()):
        server = S.ScriptedServer(steps)
        server.start()
        self.addCleanup(server.stop)
        try:
            run = self.probe("ftp://u:p@127.0.0.1:%d" % server.port, *args,
                             options=["--timeout", "30"] + list(options))
        finally:
            server.wait_done(5)
            server.stop()
        self.assertEqual(server.errors, [], "%s\nserver saw: %s" % (run.describe(), server.sessions))
        return run

    def assertEndedByItself(self, run):
        self.assertNotIn("no result after", run.err, run.describe())


@pd.require_probe
class StopWithRepliesWaitingTest(ScriptedCase):

    def test_stop_after_the_final_reply_arrived(self):
        # The 150 and the final 226 come together while the data still
        # flows; Stop then sends ABOR. The 226 that was already there
        # belongs to the abort sequence: with the reply to ABOR it ends the
        # download, which must not wait for a third reply that never comes.
        for mode in MODES:
            with self.subTest(mode=mode):
                folder = "stop-" + mode
                self.local(folder).mkdir()
                transfer = [S.OPEN_DATA,
                            b"150 Opening BINARY mode data connection.\r\n226 Transfer complete.\r\n",
                            S.Dribble(b"x" * 1000, count=5000)]
                steps = retrieve(mode, transfer) + [("ABOR", b"225 No transfer to abort.\r\n")]
                run = self.play(steps, "get", "f.bin", self.cpath(folder),
                                options=pd.mode_options(mode) + ["--stop-at", "KBytes"])
                self.assertEndedByItself(run)
                self.assertEqual(run.status, 1, run.describe())
                self.assertIn("stopped", run.err, run.describe())
                self.assertEqual(run.messages, [], run.describe())
                self.assertEqual(run.commands.count("ABOR"), 1, run.describe())
                self.assertEqual(run.replies[-1], "225 No transfer to abort.", run.describe())


if __name__ == "__main__":
    unittest.main()
