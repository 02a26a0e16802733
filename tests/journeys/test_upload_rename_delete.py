"""Journey 3: a local folder tree dragged with the mouse from the folder tree
onto a remote folder and uploaded there (Copy Here of the drop menu), a
remote file clicked in the content pane and renamed in place (F2), and a remote folder
tree deleted with Del after its "Confirm Delete" question; each result is
checked on the server's disk (vsftpd, anonymous)."""
import os
import time
import unittest

from journey import poll, xdotool
from journey_moves import CMovesJourney, read_tree, subtree, write_tree
from journey_servers import LoggingVsftpd

LABEL = "Upload Server"
LOCAL = {
    "up/site-src/index.html": b"<html><body>Index</body></html>\n" * 30,
    "up/site-src/img/photo.jpg": os.urandom(150_000),
    "up/site-src/img/icon.gif": b"GIF89a" + bytes(range(200)),
    "up/site-src/blank/": b"",
    "up/site-src/notes.txt": b"",
}
REMOTE = {
    "incoming/keep.txt": b"already here\n",
    "docs/draft.txt": b"The draft, to be renamed.\n" * 12,
    "old/a.txt": b"old a\n",
    "old/deep/b.bin": os.urandom(5_000),
    "old/deep/deeper/c.txt": b"old c\n",
}


class UploadRenameDeleteJourney(CMovesJourney):
    def test_drag_upload_rename_in_place_delete_tree(self):
        server = LoggingVsftpd()
        server.start()
        self.addCleanup(server.stop)
        write_tree(server.root, REMOTE)
        j = self.begin("upload-rename-delete", [(LABEL, server, [])])
        write_tree(self.local, LOCAL)
        main = self.launch()

        # The source node: the local folder, selected through Go To.
        self.go_to("C:/up/site-src")
        src = self.tree_point()
        # The target: the remote folder, below the source in the tree.
        self.go_to_listed(LABEL, server)
        self.go_to_listed(LABEL + "/incoming", server)
        dst = self.tree_point()
        self.assertGreater(dst[1], src[1])

        # The drag from the source onto the target; the drop menu's Copy Here.
        xdotool("mousemove", "--window", main, src[0], src[1])
        time.sleep(0.1)
        xdotool("mousedown", 1)
        for i in range(1, 13):
            xdotool("mousemove", "--window", main, src[0] + (dst[0] - src[0]) * i // 12,
                    src[1] + (dst[1] - src[1]) * i // 12)
            time.sleep(0.05)
        time.sleep(0.3)
        j.shot("dragging", main)
        before = j.visible_windows()
        xdotool("mouseup", 1)
        # The drop menu takes the keyboard as it is shown.
        j.wait_popup(before)
        j.shot("drop-menu")
        xdotool("key", "Down")
        time.sleep(0.1)
        xdotool("key", "Return")
        expected = subtree({k[len("up/"):]: v for k, v in LOCAL.items()}, "site-src")
        expected["keep.txt"] = REMOTE["incoming/keep.txt"]
        self.wait_tree(os.path.join(server.root, "incoming"), expected, "the tree uploaded")
        self.assertEqual(read_tree(os.path.join(self.local, "up")),
                         {k[3:]: v for k, v in LOCAL.items()}, "the local source changed")
        time.sleep(1.0)
        j.shot("uploaded", main)

        # Rename in place: a click on the file's row in the content pane, F2,
        # the new name.
        self.go_to_listed(LABEL + "/docs", server)
        j.click_content_row(main, 0, 1)
        j.key(main, "F2")
        # The rename's edit box shows the name selected (the X primary
        # selection is its text) once it is open.
        poll("the name being edited", lambda: j.primary_selection() == "draft.txt", 10)
        j.key(main, "ctrl+a")
        j.type_text(main, "final.txt")
        j.shot("renaming", main)
        j.key(main, "Return")
        docs = os.path.join(server.root, "docs")
        self.wait_tree(docs, {"final.txt": REMOTE["docs/draft.txt"]}, "the file renamed on the server", 20)

        # Delete of the remote tree "old" after its question.
        self.go_to(LABEL + "/old")
        j.key(main, "alt+1", "Delete")
        question = j.wait_window("Confirm Delete")
        j.shot("delete-question", main)
        j.key(question, "Return")
        j.wait_no_window("Confirm Delete")
        poll("the tree deleted on the server", lambda: not os.path.exists(os.path.join(server.root, "old")), 30)
        self.assertEqual(sorted(os.listdir(server.root)), ["docs", "incoming"])
        time.sleep(1.0)
        j.shot("deleted", main)
        self.close()


if __name__ == "__main__":
    unittest.main()
