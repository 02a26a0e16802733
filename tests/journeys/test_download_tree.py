"""Journey 2: a new site made through the "New FTP Site" dialog, connected,
explored three levels deep with the arrow keys, and a folder tree of it
downloaded by Copy in the folder tree and Paste on a local folder; the files
arrive byte for byte and the site is in the profile written at exit."""
import os
import subprocess
import time
import unittest

from journey import poll
from journey_moves import PROFILETOOL, CMovesJourney, read_tree, subtree, write_tree
from journey_servers import LoggingVsftpd, PyftpdlibServer

LABEL = "Journey Site"
TREE = {
    "projects/website/css/style.css": b"body { margin: 0 }\n",
    "projects/website/css/print.css": bytes(range(256)) * 300,
    "projects/website/index.html": b"<html><body>Home</body></html>\r\n" * 40,
    "projects/website/logo.png": os.urandom(70_000),
    "projects/website/empty/": b"",
    "projects/notes.txt": b"notes\n",
    "projects/zero.bin": b"",
    "pub/readme.txt": b"Public files.\n",
}


class NewSiteDownloadJourney(CMovesJourney):
    def download(self, server, login):
        """login: [user, password] typed into the dialog, or [] for its
        anonymous login (checked in a new site)."""
        server.start()
        self.addCleanup(server.stop)
        write_tree(server.root, TREE)
        j = self.begin("download-tree-" + server.name)
        os.makedirs(os.path.join(self.local, "downloads"))
        main = self.launch()

        # The new site, at the top of the site tree: the root selected, Ctrl+Shift+2.
        j.key(main, "alt+1", "Home")
        j.key(main, "ctrl+shift+2")
        dlg = j.wait_window("New FTP Site")
        j.type_text(dlg, LABEL)
        j.key(dlg, "Tab")
        j.type_text(dlg, "127.0.0.1")
        if login:
            j.key(dlg, "Tab", "space", "Tab")    # "Use anonymous login" unchecked
            j.type_text(dlg, login[0])
            j.key(dlg, "Tab")
            j.type_text(dlg, login[1])
        else:
            j.key(dlg, "Tab")                    # the user id and password are disabled
        j.key(dlg, "Tab", "ctrl+a")
        j.type_text(dlg, str(server.port))
        j.shot("new-site-dialog", dlg)
        j.key(dlg, "Return")
        j.wait_no_window("New FTP Site")

        # Connect it and explore three levels down.
        self.go_to_listed(LABEL, server)
        j.key(main, "alt+1", "Right")
        for level, expected in enumerate(("projects", "projects/website", "projects/website/css")):
            before = self.listings(server)
            self.press_in_tree("Down", "%s/%s" % (LABEL, expected))
            j.key(main, "Right")
            poll("%s listed" % expected, lambda: self.listings(server) > before)
        time.sleep(1.0)
        j.shot("explored-three-levels", main)

        # Copy the projects folder in the tree, paste it on C:/downloads.
        self.press_in_tree("Up", LABEL + "/projects/website")
        self.press_in_tree("Up", LABEL + "/projects")
        j.key(main, "ctrl+c")
        self.go_to("C:/downloads")
        j.key(main, "alt+1", "ctrl+v")
        target = os.path.join(self.local, "downloads")
        self.wait_tree(target, subtree(TREE, "projects"), "the tree downloaded")
        time.sleep(1.0)
        j.shot("downloaded", main)
        self.assertEqual(read_tree(os.path.join(server.root)), TREE, "the server's tree changed")

        self.close()
        dump = subprocess.run([PROFILETOOL, "dump", self.profile], capture_output=True, text=True,
                              check=True, timeout=30).stdout
        # The site as the dialog made it, in the profile written at exit.
        site = dump[dump.index('site "%s"' % LABEL):]
        self.assertIn("m_nPort = %d" % server.port, site)
        self.assertIn("m_bAnonymous = %d" % (0 if login else 1), site)
        if login:
            self.assertIn('m_strUserID = "%s"' % login[0], site)

    def test_pyftpdlib_user(self):
        self.download(PyftpdlibServer(anonymous=False), [PyftpdlibServer.USER, PyftpdlibServer.PASSWORD])

    def test_vsftpd_anonymous(self):
        self.download(LoggingVsftpd(), [])


if __name__ == "__main__":
    unittest.main()
