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
import test_transfer as T
from ftpservers import make_server
from test_transfer import MODES, ROWS, TransferCase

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


def failure_heads(run):
    """The first line of every message box."""
    return [m.splitlines()[0] for m in run.messages]


@pd.require_probe
class BrokenDownloadTest(ScriptedCase):
    """Downloads whose data does not all arrive. Each fails with the move
    message and no DELE follows (the transcript has none). A file that was
    there before (the answer was to overwrite it) stays untouched; where
    there was none, the bytes that did arrive are kept under the
    destination's name when the server can resume, so that the next
    download of the file offers to go on from them, and nothing is left
    when it cannot."""

    # (label, modes, what the server does after RETR, what arrived; None:
    # any beginning of the data sent, nothing included, as a reset may
    # throw away what the receiver had not read yet)
    ROWS = [
        ("data connection reset", MODES,
         [b"150 Opening BINARY mode data connection.\r\n", S.Data(b"01234"), S.RESET_DATA,
          b"226 Transfer complete.\r\n"], None),
        ("fewer bytes than announced", MODES,
         [b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n", S.Data(b"01234"),
          S.CLOSE_DATA, b"226 Transfer complete.\r\n"], b"01234"),
        ("final reply before the data connection", ("active",),
         [b"150 Opening BINARY mode data connection.\r\n", b"226 Transfer complete.\r\n"], b""),
        # The 150 tells no size: the listing's 10 bytes count.
        ("fewer bytes than the listing gave", MODES,
         [b"150 Opening BINARY mode data connection.\r\n", S.Data(b"01234"), S.CLOSE_DATA,
          b"226 Transfer complete.\r\n"], b"01234"),
    ]

    def failed_move(self, mode, transfer, old):
        """Moves f.bin into a new folder dest (holding old as f.bin unless
        None, which is to be overwritten); the move must fail with its
        message and send no DELE. Returns (run, the folder)."""
        self.new_drive()
        folder = self.local("dest")
        folder.mkdir()
        if old is not None:
            (folder / "f.bin").write_bytes(old)
        run = self.play(retrieve(mode, transfer), "--move", "get", "f.bin", self.cpath("dest"),
                        options=pd.mode_options(mode) + ["--answer", "overwrite"])
        self.assertEndedByItself(run)
        self.assertEqual(run.status, 1, run.describe())
        self.assertEqual([m.splitlines()[:3] for m in run.messages],
                         [["Failed to move", "from 127.0.0.1 : f.bin",
                           "to " + self.cpath("dest/f.bin")]], run.describe())
        self.assertNotIn("DELE", " ".join(run.commands))
        return run, folder

    def test_broken_downloads_fail_and_keep_the_destination(self):
        for label, modes, transfer, arrived in self.ROWS:
            for mode in modes:
                for old in (None, b"old contents"):
                    with self.subTest(case=label, mode=mode, existing=old is not None):
                        run, folder = self.failed_move(mode, transfer, old)
                        if old is not None:
                            self.assertEqual(leftovers(folder), ["f.bin"], run.describe())
                            self.assertEqual((folder / "f.bin").read_bytes(), old)
                        elif arrived is None:
                            self.assertIn(leftovers(folder), ([], ["f.bin"]), run.describe())
                            if leftovers(folder):
                                self.assertTrue(b"01234".startswith((folder / "f.bin").read_bytes()))
                        else:
                            self.assertEqual(leftovers(folder), ["f.bin"] if arrived else [], run.describe())
                            if arrived:
                                self.assertEqual((folder / "f.bin").read_bytes(), arrived)

    # Fifteen bytes of a file listed at 10: (label, the 150 reply, what the
    # client then says).
    LONGER = [("more than announced", b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n",
               "Received 15 bytes, more than the 10 announced"),
              ("more than the listing gave", b"150 Opening BINARY mode data connection.\r\n",
               "Received 15 bytes, more than the 10 of the folder listing")]

    @staticmethod
    def longer_transfer(first):
        return [first, S.Data(b"0123456789ABCDE"), S.CLOSE_DATA, b"226 Transfer complete.\r\n"]

    def test_a_move_whose_download_is_longer_than_expected_fails_and_keeps_what_came(self):
        # More bytes than the 150 announced, or than the listing gave when
        # the 150 tells none: the file is not what the server said, so a
        # move keeps its source. What came is kept where the destination is
        # free, else beside it; a file that was there stays as it was.
        for label, first, fault in self.LONGER:
            for mode in MODES:
                for old in (None, b"old contents"):
                    with self.subTest(case=label, mode=mode, existing=old is not None):
                        run, folder = self.failed_move(mode, self.longer_transfer(first), old)
                        kept = "dest/f.bin" if old is None else "dest/f.bin.received"
                        self.assertIn(fault + "; what arrived is kept in " + self.cpath(kept),
                                      run.messages[0].splitlines(), run.describe())
                        self.assertIn("Kept the 15 bytes that arrived in %s: more than the server said "
                                      "the file holds." % self.cpath(kept), run.texts, run.describe())
                        self.assertEqual((self.local(kept)).read_bytes(), b"0123456789ABCDE")
                        if old is not None:
                            self.assertEqual(leftovers(folder), ["f.bin", "f.bin.received"], run.describe())
                            self.assertEqual((folder / "f.bin").read_bytes(), old)
                        else:
                            self.assertEqual(leftovers(folder), ["f.bin"], run.describe())

    def test_a_copy_longer_than_expected_keeps_the_file_as_it_came(self):
        # A copy deletes nothing: the bytes that came are the file, and the
        # log says there were more than the server said.
        for label, first, said in self.LONGER:
            for mode in MODES:
                with self.subTest(case=label, mode=mode):
                    self.new_drive()
                    folder = self.local("dest")
                    folder.mkdir()
                    run = self.play(retrieve(mode, self.longer_transfer(first)), "get", "f.bin",
                                    self.cpath("dest"), options=pd.mode_options(mode))
                    self.assertOk(run)
                    self.assertIn(said + ": the file is kept as it came.", run.texts, run.describe())
                    self.assertEqual(leftovers(folder), ["f.bin"], run.describe())
                    self.assertEqual((folder / "f.bin").read_bytes(), b"0123456789ABCDE")

    def test_a_text_download_is_not_held_against_the_listing(self):
        # TYPE A changes line ends on the way (the server sends CR LF, the
        # file gets LF): 12 bytes on the wire for a file listed at 10 is a
        # whole file, and the move deletes its source.
        text = b"line one\r\nx\r\n"
        for mode in MODES:
            with self.subTest(mode=mode):
                self.new_drive()
                folder = self.local("dest")
                folder.mkdir()
                steps = (S.login() + S.listing(mode, LISTING) + S.listing(mode, LISTING)
                         + [("TYPE A", b"200 Type set to A.\r\n"), data_command(mode),
                            (re.escape("RETR /home/u/f.bin"),
                             [b"150 Opening ASCII mode data connection.\r\n", S.Data(text),
                              S.CLOSE_DATA, b"226 Transfer complete.\r\n"]),
                            (re.escape("DELE /home/u/f.bin"), b"250 Deleted.\r\n")])
                run = self.play(steps, "--move", "get", "f.bin", self.cpath("dest"),
                                options=pd.mode_options(mode) + ["--type", "text"])
                self.assertOk(run)
                self.assertEqual((folder / "f.bin").read_bytes(), b"line one\nx\n")

    def test_a_cut_download_keeps_nothing_where_the_server_cannot_resume(self):
        # REST 100 refused at login and no REST STREAM among the features:
        # what arrived could never be continued, so it is not kept.
        transfer = self.ROWS[1][2]  # five of ten bytes, then the end
        for mode in MODES:
            with self.subTest(mode=mode):
                self.new_drive()
                folder = self.local("dest")
                folder.mkdir()
                steps = (S.login(rest=(b"502 REST not implemented.\r\n",))
                         + retrieve(mode, transfer)[len(S.login()):])
                run = self.play(steps, "get", "f.bin", self.cpath("dest"), options=pd.mode_options(mode))
                self.assertEndedByItself(run)
                self.assertEqual(failure_heads(run), ["Failed to copy"], run.describe())
                self.assertEqual(leftovers(folder), [], run.describe())

    def test_a_cut_download_is_resumed_whole_by_the_next_one(self):
        # The second download finds what the first left, asks, and goes on
        # from its end: REST 5, and the rest appended.
        first = self.ROWS[1][2]
        self.new_drive()
        folder = self.local("dest")
        folder.mkdir()
        run = self.play(retrieve("passive", first), "get", "f.bin", self.cpath("dest"),
                        options=pd.mode_options("passive"))
        self.assertEqual(failure_heads(run), ["Failed to copy"], run.describe())
        self.assertIn("Kept the 5 bytes that arrived in %s: downloading the file again can resume it."
                      % self.cpath("dest/f.bin"), run.texts, run.describe())
        steps = (S.login() + S.listing("passive", LISTING) + S.listing("passive", LISTING)
                 + [("TYPE I", b"200 Type set to I.\r\n"), ("PASV", S.Pasv()),
                    ("REST 5", b"350 Restarting at 5.\r\n"),
                    (re.escape("RETR /home/u/f.bin"),
                     [b"150 Opening.\r\n", S.Data(b"56789"), S.CLOSE_DATA, b"226 Done.\r\n"])])
        run = self.play(steps, "get", "f.bin", self.cpath("dest"),
                        options=pd.mode_options("passive") + ["--answer", "resume"])
        self.assertOk(run)
        self.assertEqual(len(self.dialogs(run)), 1, run.describe())
        self.assertEqual((folder / "f.bin").read_bytes(), b"0123456789")

    def test_a_failed_resume_keeps_what_arrived(self):
        # The resumed download appends to the local file; when less than
        # announced comes, the file fails and keeps what did come, which a
        # later resume continues.
        for mode in MODES:
            with self.subTest(mode=mode):
                self.new_drive()
                folder = self.local("dest")
                folder.mkdir()
                (folder / "f.bin").write_bytes(b"0123")
                steps = (S.login() + S.listing(mode, LISTING) + S.listing(mode, LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_command(mode),
                            ("REST 4", b"350 Restarting at 4.\r\n"),
                            (re.escape("RETR /home/u/f.bin"),
                             [b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n",
                              S.Data(b"45"), S.CLOSE_DATA, b"226 Transfer complete.\r\n"])])
                run = self.play(steps, "--move", "get", "f.bin", self.cpath("dest"),
                                options=pd.mode_options(mode) + ["--answer", "resume"])
                self.assertEndedByItself(run)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(failure_heads(run), ["Failed to move"], run.describe())
                self.assertIn("Only 6 of 10 bytes received", run.messages[0].splitlines(),
                              run.describe())
                self.assertEqual(leftovers(folder), ["f.bin"], run.describe())
                self.assertEqual((folder / "f.bin").read_bytes(), b"012345")

    def test_a_copy_within_the_site_stores_nothing_after_short_data(self):
        # The download half of a copy within one site takes the same step:
        # less than announced fails it, and nothing is stored.
        transfer = [b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n",
                    S.Data(b"01234"), S.CLOSE_DATA, b"226 Transfer complete.\r\n"]
        for mode in MODES:
            with self.subTest(mode=mode):
                steps = (S.login() + S.listing(mode, LISTING) + S.listing(mode, LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_command(mode),
                            (re.escape("RETR /home/u/f.bin"), transfer)])
                run = self.play(steps, "--move", "cp", "f.bin", "elsewhere",
                                options=pd.mode_options(mode))
                self.assertEndedByItself(run)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(failure_heads(run), ["Failed to move"], run.describe())
                self.assertFalse([c for c in run.commands if c.startswith(("STOR", "DELE"))])

    def test_a_reset_listing_is_no_folder_content(self):
        # The listing of a folder being downloaded is reset by the server,
        # which still calls it complete: what arrived may be any part of the
        # folder, so the copy fails before it copies anything, instead of
        # copying part of the folder and calling that done. (Passive only:
        # in active mode the reset may come before the client accepts the
        # connection, which is then no data connection at all.)
        listing = LISTING + b"-rw-r--r--   1 ftp  ftp      10 Jan 12  2001 g.bin\r\n"
        for mode in ("passive",):
            with self.subTest(mode=mode):
                self.local("dest-" + mode).mkdir()
                steps = (S.login() + S.listing(mode, LISTING)
                         + [(re.escape("CWD /home/u/dir"), b"250 Directory changed.\r\n"),
                            data_command(mode),
                            ("LIST", [b"150 Here comes the listing.\r\n", S.Data(listing[:60]),
                                      S.RESET_DATA, b"226 Transfer complete.\r\n"])])
                run = self.play(steps, "get", "dir/", self.cpath("dest-" + mode),
                                options=pd.mode_options(mode))
                self.assertEndedByItself(run)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(failure_heads(run), ["Failed to copy"], run.describe())
                self.assertIn("Data connection broken after", run.messages[0], run.describe())
                self.assertFalse([c for c in run.commands if c.startswith("RETR")])


@pd.require_probe
class CutUploadTest(ScriptedCase):

    def test_upload_reset_by_the_server_fails_and_keeps_the_source(self):
        # The server takes a little of the file, resets the data connection
        # and still answers 226. The send failed: the file is not copied and
        # a move keeps its source. The file is larger than what the
        # loopback's socket buffers hold, so the reset meets a send.
        payload = os.urandom(32 * 1024 * 1024)
        for mode in MODES:
            with self.subTest(mode=mode):
                self.new_drive()
                self.local("src").mkdir()
                source = self.local("src/f.bin")
                source.write_bytes(payload)
                steps = (S.login() + S.listing(mode, LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_command(mode),
                            (re.escape("STOR /home/u/f.bin"),
                             [b"150 Ok to send data.\r\n", S.Take(65536), S.RESET_DATA,
                              b"226 Transfer complete.\r\n"])])
                run = self.play(steps, "--move", "put", self.cpath("src/f.bin"), "",
                                options=pd.mode_options(mode))
                self.assertEndedByItself(run)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual([m.splitlines()[:3] for m in run.messages],
                                 [["Failed to move", "from " + self.cpath("src/f.bin"),
                                   "to 127.0.0.1 : f.bin"]], run.describe())
                self.assertTrue(source.read_bytes() == payload, "the source stays whole")


@pd.require_probe
class StoredSizeTest(ScriptedCase):
    """A move deletes its source only when the server holds all that was
    sent: a server that lists SIZE in FEAT is asked for the size of the
    stored file after a binary upload, and anything but the number of
    bytes sent keeps the source and fails the move."""

    FEAT = b"211-Features:\r\n SIZE\r\n211 End\r\n"
    SIZE = 100000

    def test_a_move_deletes_its_local_source_only_when_size_confirms_it(self):
        payload = os.urandom(self.SIZE)
        # (label, reply to SIZE, the fault of the message; None: the move succeeds)
        rows = [("the server kept 10 bytes", b"213 10\r\n",
                 "The server holds 10 of the 100000 bytes sent: the source is kept"),
                ("SIZE refused", b"550 Could not get file size.\r\n",
                 "The server did not confirm the size of the stored file: the source is kept"),
                ("SIZE confirms it", b"213 100000\r\n", None)]
        for label, size_reply, fault in rows:
            for mode in MODES:
                with self.subTest(case=label, mode=mode):
                    self.new_drive()
                    self.local("src").mkdir()
                    source = self.local("src/f.bin")
                    source.write_bytes(payload)
                    take = S.Take(self.SIZE)
                    steps = (S.login(feat=self.FEAT) + S.listing(mode, LISTING)
                             + [("TYPE I", b"200 Type set to I.\r\n"), data_command(mode),
                                (re.escape("STOR /home/u/f.bin"),
                                 [b"150 Ok to send data.\r\n", take, S.CLOSE_DATA,
                                  b"226 Transfer complete.\r\n"]),
                                (re.escape("SIZE /home/u/f.bin"), size_reply)])
                    run = self.play(steps, "--move", "put", self.cpath("src/f.bin"), "",
                                    options=pd.mode_options(mode))
                    self.assertEndedByItself(run)
                    self.assertTrue(take.data == payload, "the whole file went out")
                    if fault is None:
                        self.assertOk(run)
                        self.assertFalse(source.exists(), run.describe())
                        continue
                    self.assertEqual(run.status, 1, run.describe())
                    self.assertEqual([m.splitlines()[:3] for m in run.messages],
                                     [["Failed to move", "from " + self.cpath("src/f.bin"),
                                       "to 127.0.0.1 : f.bin"]], run.describe())
                    self.assertIn(fault, run.messages[0].splitlines(), run.describe())
                    self.assertTrue(source.read_bytes() == payload, "the source stays whole")

    def test_a_text_upload_is_not_held_against_size(self):
        # TYPE A changes line ends on the way: no SIZE, and the move goes on.
        for mode in MODES:
            with self.subTest(mode=mode):
                self.new_drive()
                self.local("src").mkdir()
                source = self.local("src/f.bin")
                source.write_bytes(b"one\ntwo\n")
                steps = (S.login(feat=self.FEAT) + S.listing(mode, LISTING)
                         + [("TYPE A", b"200 Type set to A.\r\n"), data_command(mode),
                            (re.escape("STOR /home/u/f.bin"),
                             [b"150 Ok to send data.\r\n", S.Take(100), S.CLOSE_DATA,
                              b"226 Transfer complete.\r\n"])])
                run = self.play(steps, "--move", "put", self.cpath("src/f.bin"), "",
                                options=pd.mode_options(mode) + ["--type", "text"])
                self.assertOk(run)
                self.assertFalse(source.exists(), run.describe())

    def test_a_move_within_the_site_keeps_its_source_when_size_differs(self):
        # The upload half of a move within one site: the server answers 226
        # for the copy, SIZE shows it short, and no DELE of the source follows.
        for mode in MODES:
            with self.subTest(mode=mode):
                steps = (S.login(feat=self.FEAT) + S.listing(mode, LISTING) + S.listing(mode, LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_command(mode),
                            (re.escape("RETR /home/u/f.bin"),
                             [b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n",
                              S.Data(b"0123456789"), S.CLOSE_DATA, b"226 Transfer complete.\r\n"]),
                            data_command(mode),
                            (re.escape("STOR /home/u/elsewhere/f.bin"),
                             [b"150 Ok to send data.\r\n", S.Take(10), S.CLOSE_DATA,
                              b"226 Transfer complete.\r\n"]),
                            (re.escape("SIZE /home/u/elsewhere/f.bin"), b"213 5\r\n")])
                run = self.play(steps, "--move", "cp", "f.bin", "elsewhere",
                                options=pd.mode_options(mode))
                self.assertEndedByItself(run)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(failure_heads(run), ["Failed to move"], run.describe())
                self.assertIn("The server holds 5 of the 10 bytes sent: the source is kept",
                              run.messages[0].splitlines(), run.describe())
                self.assertFalse([c for c in run.commands if c.startswith("DELE")])


@pd.require_probe
class LocalDestinationTest(TransferCase):
    """What a download does to the local destination, against real servers."""

    def for_each(self, scenario, rows=ROWS):
        T.RealServerTransferTest.for_each(self, scenario, rows)

    def run_on(self, t, mode, *args, options=()):
        return self.probe(t.url(), *args, mode=mode, options=options)

    def test_refused_download_keeps_the_existing_file(self):
        # The overwrite question is answered, then the server refuses RETR:
        # the old file stays as it was, and a new file is not even made.
        # (vsftpd serves its anonymous login only files that everybody may
        # read, whoever runs it.)
        def scenario(t, mode):
            for name in ("gone.bin", "gone-too.bin"):
                t.make_file(name, b"unreadable")
                os.chmod(t.disk(name), 0o600)
            folder = self.local("refused-" + mode)
            folder.mkdir()
            (folder / "gone.bin").write_bytes(b"old contents")
            run = self.run_on(t, mode, "get", "gone.bin", "gone-too.bin",
                              self.cpath("refused-" + mode), options=["--answer", "overwrite"])
            self.assertEqual(run.status, 1, run.describe())
            self.assertEqual(failure_heads(run), ["Failed to copy", "Failed to copy"], run.describe())
            self.assertEqual(len(self.dialogs(run)), 1, run.describe())
            self.assertEqual(leftovers(folder), ["gone.bin"], run.describe())
            self.assertEqual((folder / "gone.bin").read_bytes(), b"old contents")
            self.assertEqual(run.reply_to("RETR " + t.remote("gone.bin"))[:3], "550", run.describe())
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "vsftpd"])

    def test_links_in_the_destination_are_never_followed(self):
        # A link where a downloaded file goes is replaced by the file (after
        # the overwrite question), whatever the answer; the file it named is
        # left alone. A link where a downloaded folder goes is refused with
        # the copy message, and nothing is written where it leads.
        data = os.urandom(5000)

        def scenario(t, mode):
            T.make_tree(t.disk("tree"), {"a.bin": data, "sub/b.bin": b"b"})
            t.make_file("f.bin", data)
            outside = self.local("outside")
            outside.mkdir()
            victim = outside / "victim.bin"
            victim.write_bytes(b"victim")
            answers = ("overwrite", "resume")
            for answer in answers:
                dest = self.local("file-" + answer)
                dest.mkdir()
                os.symlink(victim, dest / "f.bin")
                run = self.run_on(t, mode, "get", "f.bin", self.cpath("file-" + answer),
                                  options=["--answer", answer])
                self.assertOk(run)
                self.assertEqual(len(self.dialogs(run)), 1, run.describe())
                self.assertFalse(os.path.islink(dest / "f.bin"), run.describe())
                self.assertTrue((dest / "f.bin").read_bytes() == data)
                self.assertEqual(victim.read_bytes(), b"victim")
            # (the folder asked for, the link in the destination, the files
            # that arrive, the refused folder)
            rows = [("tree", "tree", {}, "tree"),
                    ("tree", "tree/sub", {"tree/a.bin": data}, "tree/sub")]
            for n, (folder, link, arrived, refused) in enumerate(rows):
                dest = self.local("folder-%d" % n)
                dest.mkdir()
                (dest / link).parent.mkdir(parents=True, exist_ok=True)
                os.symlink(outside, dest / link)
                run = self.run_on(t, mode, "get", folder + "/", self.cpath("folder-%d" % n))
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual([m.splitlines()[:3] for m in run.messages],
                                 [["Failed to copy", "from %s : %s" % (t.server.host, refused),
                                   "to " + self.cpath("folder-%d/%s" % (n, refused))]],
                                 run.describe())
                self.assertEqual(leftovers(outside), ["victim.bin"], run.describe())
                self.assertTrue(os.path.islink(dest / link))
                for rel, payload in arrived.items():
                    self.assertTrue((dest / rel).read_bytes() == payload, rel)
            shutil.rmtree(outside)
            for n in range(len(rows)):
                shutil.rmtree(self.local("folder-%d" % n))
            for answer in answers:
                shutil.rmtree(self.local("file-" + answer))
        self.for_each(scenario)

    def test_permissions_of_downloaded_files(self):
        # A new file gets the permissions any new file of the user gets; an
        # overwritten file keeps its own.
        umask = os.umask(0o022)
        os.umask(umask)

        def scenario(t, mode):
            t.make_file("p.bin", b"new")
            folder = self.local("perm-" + mode)
            folder.mkdir()
            run = self.run_on(t, mode, "get", "p.bin", self.cpath("perm-" + mode))
            self.assertOk(run)
            self.assertEqual(stat.S_IMODE((folder / "p.bin").stat().st_mode), 0o666 & ~umask)
            os.chmod(folder / "p.bin", 0o640)
            run = self.run_on(t, mode, "get", "p.bin", self.cpath("perm-" + mode),
                              options=["--answer", "overwrite"])
            self.assertOk(run)
            self.assertEqual(stat.S_IMODE((folder / "p.bin").stat().st_mode), 0o640)
            self.assertEqual(leftovers(folder), ["p.bin"])
        self.for_each(scenario, rows=[r for r in ROWS if r[2] == "passive"])


if __name__ == "__main__":
    unittest.main()
