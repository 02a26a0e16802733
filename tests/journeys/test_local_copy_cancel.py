"""Journey 8: a local copy of a large tree (Copy on one local folder, Paste on
another) stopped with Cancel in its "Copying..." window while it is halfway
through a large file: every file left at the destination is whole, byte for
byte, the cut file left nothing (not under its name, no temporary file),
nothing after it was copied, and the source is intact.

The copy is held, not raced: the journey traces the copy's worker thread
(journey_hold) and stops it inside a large file once half of the tree is
copied, at the entry of the system call that would copy the file's second
run of data. Cancel is pressed while it is held, and the worker is let go
only once the window shows that Cancel was taken (its button disabled).

The source files each hold bytes of their own, so a file cut off or merely
allocated to its size differs from its source. A large file is three runs
of data with holes between them."""
import glob
import os
import unittest

from journey import poll
from journey_hold import CThreadHold
from journey_moves import CMovesJourney

FOLDERS = 20
SMALL_FILES = 50           # in each folder, of SMALL bytes
SMALL = 2048
LARGE_RUN = 1 << 20        # each folder's large.bin: runs of data at 0, 8 MiB and 16 MiB
LARGE_RUNS = (0, 8 << 20, 16 << 20)
LARGE = LARGE_RUNS[-1] + LARGE_RUN
FILES = FOLDERS * (SMALL_FILES + 1)


def make_source(root):
    """The tree; returns its files as relative path -> size."""
    made = {}
    blob = os.urandom(SMALL * SMALL_FILES)
    for d in range(FOLDERS):
        folder = os.path.join(root, "part-%03d" % d)
        os.makedirs(folder)
        for n in range(SMALL_FILES):
            with open(os.path.join(folder, "file-%03d.txt" % n), "wb") as f:
                f.write(blob[n * SMALL:(n + 1) * SMALL - 8] + (d * 1000 + n).to_bytes(8, "big"))
            made["part-%03d/file-%03d.txt" % (d, n)] = SMALL
        with open(os.path.join(folder, "large.bin"), "wb") as f:
            for offset in LARGE_RUNS:
                f.seek(offset)
                f.write(os.urandom(LARGE_RUN))
        made["part-%03d/large.bin" % d] = LARGE
    return made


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


class CHoldInLargeFile:
    """The hold's rule: once half of the tree's files are opened, the next
    large file, at the second system call that moves its data (the kernel's
    copy, or a read where the kernel does not copy)."""

    def __init__(self, source):
        self.source = source
        self.armed = False
        self.moves = 0
        self.seen = 0

    def files(self, paths):
        return [os.path.relpath(p, self.source) for p in paths if os.path.isfile(p)]

    def __call__(self, name, args, hold):
        if name in ("openat", "openat2") and len(hold.opened) > self.seen:
            # A file or folder of the tree opened.
            self.seen = len(hold.opened)
            self.armed = hold.opened[-1].endswith("/large.bin") and len(self.files(hold.opened)) > FILES // 2
            self.moves = 0
            return False
        if self.armed and name in ("copy_file_range", "pread64", "read"):
            self.moves += 1
            return self.moves == 2
        return False


class LocalCopyCancelJourney(CMovesJourney):
    def test_cancel_while_the_copy_is_in_the_middle_of_a_large_file(self):
        j = self.begin("local-copy-cancel")
        source = os.path.realpath(os.path.join(self.local, "big", "tree"))
        made = make_source(source)
        dest = os.path.join(self.local, "dest")
        os.makedirs(dest)
        copied = os.path.join(dest, "tree")
        main = self.launch()

        self.go_to("C:/big/tree")
        j.key(main, "alt+1", "ctrl+c")
        self.go_to("C:/dest")
        rule = CHoldInLargeFile(source)
        hold = CThreadHold(j.process.pid, source, rule)
        self.addCleanup(hold.release)
        hold.start()
        j.key(main, "alt+1", "ctrl+v")
        hold.wait_worker()
        hold.wait_held()

        # Held in the middle of a large file: its first run of data is in
        # a temporary file beside its destination, nothing under its name.
        held = os.path.relpath(hold.opened[-1], source)
        done = rule.files(hold.opened[:-1])
        self.assertTrue(held.endswith("large.bin"), held)
        self.assertGreater(len(done), FILES // 2)
        parts = glob.glob(os.path.join(copied, os.path.dirname(held), ".*.part"))
        self.assertEqual(len(parts), 1, "no temporary file of %s: %s" % (held, parts))
        self.assertTrue(0 < os.path.getsize(parts[0]) < LARGE, os.path.getsize(parts[0]))
        self.assertFalse(os.path.exists(os.path.join(copied, held)))

        progress = j.wait_window(r"Copying\.\.\.", 30)
        j.shot("copying", main, progress)
        # Cancel (Esc); the window shows that it was taken by disabling
        # the button, and only then does the copy go on.
        rect = j.geometry(progress)
        j.focus(progress)
        before = j.settled(rect)
        j.key(progress, "Escape")
        poll("Cancel taken (its button disabled)", lambda: j.settled(rect) != before, 10)
        j.shot("cancel-pressed", main, progress)
        hold.release()
        hold.wait_done()
        j.wait_no_window(r"Copying\.\.\.", 30)
        j.shot("cancelled", main)

        # After Cancel the copy opened no other file, and left the files it
        # had done, whole, and nothing of the cut one.
        self.assertFalse(hold.after_release, "the copy went on after Cancel: %d more files opened, the first %s"
                         % (len(hold.after_release), hold.after_release[:1]))
        found = []
        for folder, _, files in os.walk(dest):
            for name in files:
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, copied)
                self.assertIn(rel, made, "a file the source does not hold: %s" % path)
                self.assertTrue(same_file(path, os.path.join(source, rel)),
                                "%s is not whole (%d bytes)" % (rel, os.path.getsize(path)))
                found.append(rel)
        self.assertEqual(sorted(found), sorted(done))
        # The source is intact.
        for rel, size in made.items():
            self.assertEqual(os.path.getsize(os.path.join(source, rel)), size, rel)
        # The program goes on: the window closes without a question.
        self.close()


if __name__ == "__main__":
    unittest.main()
