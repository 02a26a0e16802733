"""Journey 8: a local copy of a large tree (Copy on one local folder, Paste on
another) stopped with Cancel in its "Copying..." window: every file left at
the destination is whole, byte for byte, none is a cut-off part under a
source's name, the copy did stop before the end, and the source is intact.

The source files each hold bytes of their own, so a file cut off or merely
allocated to its size differs from its source."""
import os
import time
import unittest

from journey import poll
from journey_moves import CMovesJourney

FOLDERS = 500
SMALL_FILES = 100          # in each folder, of SMALL bytes
SMALL = 2048
LARGE_FILES = 10           # one in each of the first folders, of LARGE bytes
LARGE = 8 * 1024 * 1024
FILES = FOLDERS * SMALL_FILES + LARGE_FILES


def make_source(root):
    """The tree: many small files (the copy's time goes per file) and some
    large ones, each of its own random bytes; returns relative path -> the
    first bytes of the file."""
    made = {}
    blob = os.urandom(SMALL * SMALL_FILES + LARGE)
    for d in range(FOLDERS):
        folder = os.path.join(root, "tree", "part-%03d" % d)
        os.makedirs(folder)
        for n in range(SMALL_FILES):
            data = blob[n * SMALL:(n + 1) * SMALL - 8] + (d * 1000 + n).to_bytes(8, "big")
            rel = "part-%03d/file-%03d.txt" % (d, n)
            with open(os.path.join(folder, "file-%03d.txt" % n), "wb") as f:
                f.write(data)
            made[rel] = data[-16:]
        if d < LARGE_FILES:
            rel = "part-%03d/large.bin" % d
            data = d.to_bytes(8, "big") + blob[8:LARGE]
            with open(os.path.join(folder, "large.bin"), "wb") as f:
                f.write(data)
            made[rel] = data[:16]
    return made


def files_below(root):
    return sum(len(files) for _, _, files in os.walk(root))


def same_file(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 22), fb.read(1 << 22)
            if x != y:
                return False
            if not x:
                return True


class LocalCopyCancelJourney(CMovesJourney):
    def test_cancel_in_the_middle_of_a_large_local_copy(self):
        j = self.begin("local-copy-cancel")
        source = os.path.join(self.local, "big")
        made = make_source(source)
        dest = os.path.join(self.local, "dest")
        os.makedirs(dest)
        main = self.launch()

        self.go_to("C:/big/tree")
        j.key(main, "alt+1", "ctrl+c")
        self.go_to("C:/dest")
        j.key(main, "alt+1", "ctrl+v")
        progress = j.wait_window(r"Copying\.\.\.", 30)
        # Cancel once files have arrived: the files go one after the other,
        # so with a second one there, the first is whole.
        poll("the first files copied", lambda: files_below(dest) >= 2, 30, step=0.05)
        j.shot("copying", main, progress)
        j.key(progress, "Escape")
        j.wait_no_window(r"Copying\.\.\.", 30)
        time.sleep(1.0)
        j.shot("cancelled", main)

        # What the copy left: each file whole or absent, nothing else.
        copied = os.path.join(dest, "tree")
        found = []
        for folder, _, files in os.walk(dest):
            for name in files:
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, copied).replace(os.sep, "/")
                self.assertIn(rel, made, "a file the source does not hold: %s" % path)
                self.assertTrue(same_file(path, os.path.join(source, "tree", rel)),
                                "%s is not whole (%d bytes)" % (rel, os.path.getsize(path)))
                found.append(rel)
        self.assertLess(len(found), FILES, "the copy ran to its end: Cancel came too late")
        self.assertGreater(len(found), 0, "nothing was copied before Cancel")
        # The source is intact.
        for rel, mark in made.items():
            with open(os.path.join(source, "tree", rel), "rb") as f:
                data = f.read()
            self.assertIn(mark, data, rel)
            self.assertEqual(len(data), LARGE if rel.endswith("large.bin") else SMALL, rel)
        # The program goes on: the window closes without a question.
        poll("the program idle", lambda: not j.windows(r"Copying\.\.\."), 5)
        self.close()


if __name__ == "__main__":
    unittest.main()
