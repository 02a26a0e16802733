"""Journey 2, its exploring part: a site of the profile is connected with
Enter and explored three levels deep through the folder tree with the arrow
keys; each level opened is listed by the server once and shown in the
content pane, and the window closes without a question while the session
is idle. (The site made through the site dialog and the download of the
tree by copy and paste come with those commands.)"""
import os
import re
import subprocess
import sys
import time
import unittest

from journey import BUILD, CJourney, poll, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "servers"))
from ftpservers import PyftpdlibServer, VsftpdServer  # noqa: E402

PROFILETOOL = os.path.join(BUILD, "profiletool")
SITE = "Journey Server"
TREE = {
    "projects/website/css/style.css": b"body { margin: 0 }\n",
    "projects/website/index.html": b"<html><body>Home</body></html>\n" * 40,
    "projects/website/about.html": b"<html><body>About</body></html>\n" * 25,
    "projects/website/logo.svg": b"<svg xmlns='http://www.w3.org/2000/svg'/>\n" * 10,
    "projects/notes.txt": b"notes\n",
    "pub/readme.txt": b"Public files.\n",
    "releases/brisendal-0.1.tar.gz": b"\x1f\x8b" + b"\0" * 4094,
}


class LoggingVsftpd(VsftpdServer):
    """vsftpd that writes every command it gets into its log."""

    def _command(self, base):
        argv = super()._command(base)
        with open(argv[-1], "a") as conf:
            conf.write("xferlog_enable=YES\nlog_ftp_protocol=YES\n")
        return argv


class ExploreJourney(unittest.TestCase):
    def explore(self, server, login):
        server.start()
        self.addCleanup(server.stop)
        for rel, data in TREE.items():
            path = server.root / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        log = lambda: server.log_file.read_text(errors="replace") if server.log_file.exists() else ""

        with CJourney("explore-" + server.name) as j:
            profile = os.path.join(j.tmp, "Brisendal.dat")
            subprocess.run([PROFILETOOL, "site", profile, SITE, "127.0.0.1", str(server.port)] + login,
                           check=True, timeout=30)
            j.start([profile, "--no-splash"])
            main = j.wait_window("Brisendal - .*")
            title = lambda: xdotool("getwindowname", main).strip()
            # The listings the server sent (MLSD where it offers it): one
            # more for each folder opened.
            listings = lambda: len(re.findall(r'\b(LIST|MLSD)\b', log()))

            # The site is the last top-level node: Enter connects it.
            j.key(main, "alt+1", "End")
            poll("the site selected", lambda: title() == "Brisendal - " + SITE, 5)
            j.key(main, "Return")
            poll("the login", lambda: re.search(r"logged in|OK LOGIN", log()))
            poll("the root listed", lambda: listings() == 1)

            # Three levels down: Right opens the selected folder (the site
            # is listed already), Down enters its first folder, Right lists it.
            j.key(main, "Right")
            for level, expected in enumerate(("projects", "projects/website", "projects/website/css")):
                j.key(main, "Down")
                poll("%s selected" % expected, lambda: title() == "Brisendal - %s/%s" % (SITE, expected), 5)
                j.key(main, "Right")
                poll("%s listed" % expected, lambda: listings() == level + 2)
            # Back up to the website folder: its content is shown, from the
            # listing the tree already has.
            j.key(main, "Up")
            poll("the website folder selected", lambda: title() == "Brisendal - %s/projects/website" % SITE, 5)
            time.sleep(1.0)  # the content pane follows the selection after its pause
            j.shot("connected-site", main)
            self.assertEqual(listings(), 4)

            j.key(main, "alt+F4")
            self.assertEqual(j.wait_exit(), 0)

    def test_pyftpdlib_user(self):
        self.explore(PyftpdlibServer(anonymous=False), [PyftpdlibServer.USER, PyftpdlibServer.PASSWORD])

    def test_vsftpd_anonymous(self):
        self.explore(LoggingVsftpd(), [])


if __name__ == "__main__":
    unittest.main()
