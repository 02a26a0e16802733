"""Journey 4: a folder tree copied between two sites on two different
servers (pyftpdlib with a user, vsftpd anonymous): both sites connected
with Enter, the folder copied in the folder tree with Ctrl+C and pasted on
a folder of the other site with Ctrl+V; the tree arrives on the second
server's disk byte for byte and the first server keeps its own."""
import os
import time
import unittest

from journey_moves import CMovesJourney, read_tree, subtree, write_tree
from journey_servers import LoggingVsftpd, PyftpdlibServer

SOURCE = "Source Server"
TARGET = "Target Server"
TREE = {
    "share/album/cover.jpg": os.urandom(120_000),
    "share/album/tracks/01.txt": b"first track\r\n" * 50,
    "share/album/tracks/02.bin": bytes(range(256)) * 64,
    "share/album/tracks/empty.dat": b"",
    "share/album/notes/": b"",
    "share/other.txt": b"not copied\n",
}


class SiteToSiteJourney(CMovesJourney):
    def test_copy_a_folder_between_two_sites(self):
        source = PyftpdlibServer(anonymous=False)
        target = LoggingVsftpd()
        for server in (source, target):
            server.start()
            self.addCleanup(server.stop)
        write_tree(source.root, TREE)
        write_tree(target.root, {"dropbox/": b""})
        j = self.begin("site-to-site", [(SOURCE, source, [PyftpdlibServer.USER, PyftpdlibServer.PASSWORD]),
                                        (TARGET, target, [])])
        main = self.launch()

        for label, server in ((SOURCE, source), (TARGET, target)):
            self.go_to_listed(label, server)
        self.go_to_listed(SOURCE + "/share", source)
        self.go_to(SOURCE + "/share/album")
        j.key(main, "alt+1", "ctrl+c")
        self.go_to(TARGET + "/dropbox")
        j.key(main, "alt+1", "ctrl+v")
        self.wait_tree(os.path.join(target.root, "dropbox"), subtree(TREE, "share/album"),
                       "the folder copied to the second server", 90)
        self.assertEqual(read_tree(source.root), TREE, "the first server's tree changed")
        time.sleep(1.0)
        j.shot("copied-between-sites", main)
        self.close()


if __name__ == "__main__":
    unittest.main()
