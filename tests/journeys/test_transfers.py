"""Journeys 5, 6 and 7: a long download through the window (View Remote Text
of a large file on a slow server) cut by the server, stopped twice, and
closing the window while it runs; and a download into a local folder cut by
the server and then resumed (ResumeJourney).

The site is made in the profile beforehand (profiletool site); the journey
selects it in the folder tree, connects with Enter, clicks the file's row in
the content pane (or, once, reaches it with Alt+2 and the arrow keys) and
starts the download there with Ctrl+Shift+V. The download goes into the
program's temporary folder (below XDG_RUNTIME_DIR, the journey's own)."""
import os
import re
import subprocess
import time
import unittest

from journey import BUILD, CJourney, poll, xdotool
from journey_moves import CMovesJourney
from journey_servers import LoggingVsftpd, PyftpdlibServer, SlowPyftpdlib

PROFILETOOL = os.path.join(BUILD, "profiletool")
SITE = "Journey Server"
RATE = 200_000                      # bytes per second: the large file takes minutes
LARGE = 64 * 1024 * 1024
MEDIUM = 2 * 1024 * 1024             # a download of some ten seconds
SMALL = b"A small text file.\nIts second line.\n"
USER = [PyftpdlibServer.USER, PyftpdlibServer.PASSWORD]


class TransferJourney(unittest.TestCase):
    def start(self, name, server, login, big=None):
        """The server started with big.bin (big: its bytes; else a sparse
        file of LARGE bytes, which costs nothing on disk) and small.txt, a
        profile with its site, the program on it."""
        self.server = server.start()
        self.addCleanup(self.server.stop)
        with open(self.server.root / "big.bin", "wb") as f:
            if big is None:
                f.truncate(LARGE)
            else:
                f.write(big)
        (self.server.root / "small.txt").write_bytes(SMALL)
        j = CJourney(name)
        self.addCleanup(j.cleanup)
        self.profile = os.path.join(j.tmp, "Brisendal.dat")
        subprocess.run([PROFILETOOL, "site", self.profile, SITE, "127.0.0.1", str(self.server.port)] + login,
                       check=True, timeout=30)
        self.runtime = os.path.join(j.tmp, "run")
        os.makedirs(self.runtime, mode=0o700)
        j.extra_env = {"XDG_RUNTIME_DIR": self.runtime}
        j.start([self.profile, "--no-splash"])
        self.j = j
        self.main = j.wait_window("Brisendal - .*")
        return j

    def title(self):
        return xdotool("getwindowname", self.main).strip()

    def logins(self):
        return len(re.findall(r"logged in|OK LOGIN", self.server.log()))

    def listings(self):
        """The listings the server sent (MLSD where it offers it)."""
        return len(re.findall(r"\b(LIST|MLSD)\b", self.server.log()))

    def connect(self):
        """Selects the site (the last top-level node) and connects with Enter;
        returns when the site's root is listed."""
        j = self.j
        before = self.logins()
        listed = self.listings()
        j.key(self.main, "alt+1", "End")
        poll("the site selected", lambda: self.title() == "Brisendal - " + SITE, 5)
        j.key(self.main, "Return")
        poll("the login", lambda: self.logins() > before)
        poll("the root listed", lambda: self.listings() > listed)
        time.sleep(1.0)  # the content pane shows the listing after its pause

    def downloads(self):
        """The files in the program's temporary folder, with their sizes."""
        found = {}
        for folder, _, files in os.walk(self.runtime):
            for name in files:
                path = os.path.join(folder, name)
                try:
                    found[path] = os.path.getsize(path)
                except FileNotFoundError:
                    pass
        return found

    # The site's root as the content pane lists it.
    ROWS = ("big.bin", "small.txt")

    def view_row(self, name, *keys):
        """Clicks the file's row in the content pane, or chooses it with keys
        when they are given, and starts View Remote Text on it."""
        index = self.ROWS.index(name)
        if keys:
            self.j.key_content_row(self.main, index, len(self.ROWS), *keys)
        else:
            self.j.click_content_row(self.main, index, len(self.ROWS))
        self.j.key(self.main, "ctrl+shift+v")

    def wait_download_growing(self):
        first = poll("the download's file", lambda: [s for s in self.downloads().values() if s > 0])
        poll("the download growing", lambda: [s for s in self.downloads().values() if s > first[0]])

    def test_stop_then_stop_by_breaking_connections(self):
        j = self.start("stop-twice", SlowPyftpdlib(RATE, ignore_abort=True), USER)
        self.connect()
        self.view_row("big.bin")
        self.wait_download_growing()
        j.shot("transfer-in-progress", self.main)

        # Stop: the server does not answer ABOR, so the stop waits ...
        j.key(self.main, "Escape")
        time.sleep(1.0)
        self.assertFalse(j.windows("Brisendal"), "a question came after the first Stop")
        # ... and Stop again offers to break the connections.
        j.key(self.main, "Escape")
        question = j.wait_window("Brisendal")
        j.shot("stop-by-breaking-connections", self.main)
        sessions = self.server.log().count("FTP session closed")
        j.key(question, "alt+y")
        j.wait_no_window("Brisendal")
        poll("the connection broken", lambda: self.server.log().count("FTP session closed") > sessions)
        # The download ended there, and the viewer got nothing: a text
        # transfer cannot be resumed, so nothing of it is kept.
        poll("the part received gone", lambda: not self.downloads(), 5)
        self.assertEqual(j.opened_paths(), [])

        # Still usable: connect again and view the small file.
        self.connect()
        before = len(j.opened_paths())
        self.view_row("small.txt")
        opened = poll("the small file opened", lambda: j.opened_paths()[before:])
        with open(opened[-1], "rb") as f:
            self.assertEqual(f.read(), SMALL)
        j.shot("usable-after-stop", self.main)
        # Nothing runs: the window closes without a question.
        j.key(self.main, "alt+F4")
        self.assertEqual(j.wait_exit(), 0)

    def test_exit_while_a_transfer_runs(self):
        j = self.start("exit-during-transfer", SlowPyftpdlib(RATE), USER)
        self.connect()
        # The keyboard's way to the row: the content pane, its last row, up one.
        self.view_row("big.bin", "alt+2", "End", "Up")
        self.wait_download_growing()
        written = os.path.getmtime(self.profile)

        j.key(self.main, "alt+F4")
        question = j.wait_window("Exit Confirmation")
        j.shot("exit-question", self.main)
        j.key(question, "alt+n")
        j.wait_no_window("Exit Confirmation")
        # No: the program and the download go on.
        self.assertTrue(j.running())
        self.wait_download_growing()
        self.assertEqual(os.path.getmtime(self.profile), written)

        j.key(self.main, "alt+F4")
        question = j.wait_window("Exit Confirmation")
        j.key(question, "alt+y")
        self.assertEqual(j.wait_exit(), 0)
        # Yes: the program ended the download, left no part of it and
        # wrote the profile with its layout.
        poll("the session closed", lambda: "FTP session closed" in self.server.log())
        self.assertEqual(self.downloads(), {})
        self.assertGreater(os.path.getmtime(self.profile), written)
        dump = subprocess.run([PROFILETOOL, "dump", self.profile], capture_output=True, text=True,
                              check=True, timeout=30).stdout
        self.assertIn("m_bLayoutValid = 1", dump)
        self.assertIn('site "%s"' % SITE, dump)

    def test_download_cut_by_the_server(self):
        # A viewed file cut by the server: the cut is reported, nothing of the
        # file stays (a text transfer cannot be resumed), and the next view
        # arrives whole. (A cut download into a folder and its resume:
        # ResumeJourney.)
        # Text, since View Remote Text transfers in text mode: lines of hex.
        data = b"".join(os.urandom(32).hex().encode() + b"\n" for _ in range(MEDIUM // 65))
        j = self.start("download-cut", LoggingVsftpd(rate=RATE), [], big=data)
        self.connect()
        self.view_row("big.bin")
        self.wait_download_growing()
        self.assertGreater(self.server.cut_sessions(), 0)
        report = j.wait_window("Brisendal")
        j.shot("download-cut-reported", self.main)
        j.key(report, "Return")
        j.wait_no_window("Brisendal")
        poll("the part received gone", lambda: not self.downloads(), 5)
        self.assertEqual(j.opened_paths(), [])

        # The site connects again and the same download arrives whole.
        self.connect()
        self.view_row("big.bin")
        opened = poll("the download opened", j.opened_paths, 60)
        with open(opened[0], "rb") as f:
            self.assertEqual(f.read(), data)
        j.key(self.main, "alt+F4")
        self.assertEqual(j.wait_exit(), 0)


class ResumeJourney(CMovesJourney):
    """Journey 5 with the download going into a local folder (Copy of the
    remote file in the content pane, Paste on C:/downloads). The server is
    cut mid-file: the failure is reported and what arrived stays under the
    file's name; the next download of the file offers resume, continues from
    there (it is cut too, and keeps what it got), and the one after that
    completes the file."""

    def downloads(self):
        folder = os.path.join(self.local, "downloads")
        found = {}
        for name in os.listdir(folder):
            try:
                found[name] = os.path.getsize(os.path.join(folder, name))
            except FileNotFoundError:
                pass
        return found

    def paste_download(self, server):
        """Connects the site, clicks big.bin (the only row of its content
        pane), copies it and pastes it on C:/downloads."""
        self.go_to_listed(SITE, server)
        self.j.click_content_row(self.main, 0, 1)
        self.j.key(self.main, "ctrl+c")
        self.go_to("C:/downloads")
        self.j.key(self.main, "alt+1", "ctrl+v")

    def answer_resume(self):
        dlg = self.j.wait_window("Overwrite Confirmation")
        self.j.shot("resume-offered", dlg)
        self.j.key(dlg, "alt+r")
        self.j.wait_no_window("Overwrite Confirmation")

    def wait_growing(self, above):
        first = poll("the download's file", lambda: [s for s in self.downloads().values() if s > above])
        poll("the download growing", lambda: [s for s in self.downloads().values() if s > first[0]])

    def cut_and_report(self, server, shot):
        self.assertGreater(server.cut_sessions(), 0)
        report = self.j.wait_window("Brisendal")
        self.j.shot(shot, self.main)
        self.j.key(report, "Return")
        self.j.wait_no_window("Brisendal")

    def kept_part(self, target, data, above):
        """What a cut download left at target: the file's first part, longer
        than above and short of the whole file, and nothing else."""
        time.sleep(0.5)
        self.assertEqual(list(self.downloads()), ["big.bin"])
        with open(target, "rb") as f:
            kept = f.read()
        self.assertTrue(above < len(kept) < len(data), (above, len(kept)))
        self.assertEqual(kept, data[:len(kept)])
        return kept

    def test_cut_download_then_resumed_whole(self):
        data = os.urandom(MEDIUM)
        server = LoggingVsftpd(rate=RATE)
        server.start()
        self.addCleanup(server.stop)
        (server.root / "big.bin").write_bytes(data)
        self.begin("download-resume", [(SITE, server, [])])
        os.makedirs(os.path.join(self.local, "downloads"))
        target = os.path.join(self.local, "downloads", "big.bin")
        self.launch()

        # A new download cut by the server: reported, and the part that
        # arrived stays as the file's first part.
        self.paste_download(server)
        self.wait_growing(0)
        self.cut_and_report(server, "new-download-cut")
        first = self.kept_part(target, data, 0)

        # The next download offers resume, continues from the part's end,
        # and is cut too: the file keeps what that one brought.
        self.paste_download(server)
        self.answer_resume()
        self.wait_growing(len(first))
        self.cut_and_report(server, "resumed-download-cut")
        self.assertIn("REST %d" % len(first), self.log_of(server))
        kept = self.kept_part(target, data, len(first))

        # The one after that resumes again and completes the file.
        rests = self.log_of(server).count("REST %d" % len(kept))
        self.paste_download(server)
        self.answer_resume()
        self.wait_tree(os.path.join(self.local, "downloads"), {"big.bin": data}, "the resumed file whole")
        self.assertGreater(self.log_of(server).count("REST %d" % len(kept)), rests)
        self.j.shot("resumed-whole", self.main)
        self.close()


if __name__ == "__main__":
    unittest.main()
