"""What the journeys that move things share: trees of files written and read
back byte for byte, the program started on a profile with sites and a drive
C: of the journey's own, and the keyboard's ways to reach a node (Go To) and
to wait for the window's title to name it."""
import os
import re
import subprocess
import unittest

from journey import BUILD, CJourney, changed_bands, poll, xdotool

PROFILETOOL = os.path.join(BUILD, "profiletool")


def write_tree(root, tree):
    """tree: relative path -> bytes (a path ending in "/" is an empty folder)."""
    for rel, data in tree.items():
        path = os.path.join(str(root), rel)
        if rel.endswith("/"):
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def read_tree(root):
    """The files below root as relative path -> bytes, empty folders as "x/"."""
    found = {}
    root = str(root)
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if not dirs and not files and rel != ".":
            found[rel.replace(os.sep, "/") + "/"] = b""
        for name in files:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    found[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
            except OSError:
                pass
    return found


def subtree(tree, prefix):
    """The entries of tree below prefix ("a/b"), relative to its parent: the
    tree a copy of the folder prefix into another folder makes."""
    parent = prefix.rsplit("/", 1)[0] + "/" if "/" in prefix else ""
    return {rel[len(parent):]: data for rel, data in tree.items() if rel.startswith(prefix + "/")}


def describe(tree):
    return ", ".join("%s (%d)" % (rel, len(data)) for rel, data in sorted(tree.items()))


class CMovesJourney(unittest.TestCase):
    """A journey on a profile made beforehand with profiletool and a drive C:
    that is the journey's folder "local"."""

    def begin(self, name, sites=(), new_profile=True):
        """sites: (label, server, login) with login [] (anonymous) or
        [user, password]; the servers are started here."""
        j = CJourney(name)
        self.addCleanup(j.cleanup)
        self.j = j
        self.profile = os.path.join(j.tmp, "Brisendal.dat")
        if new_profile:
            subprocess.run([PROFILETOOL, "new", self.profile], check=True, timeout=30)
        for label, server, login in sites:
            if server.root is None:
                server.start()
                self.addCleanup(server.stop)
            subprocess.run([PROFILETOOL, "site", self.profile, label, "127.0.0.1", str(server.port)] + list(login),
                           check=True, timeout=30)
        self.local = os.path.join(j.tmp, "local")
        os.makedirs(self.local)
        j.extra_env = {"BRISENDAL_DRIVES": "C=" + self.local, "XDG_RUNTIME_DIR": self.runtime_folder()}
        return j

    def runtime_folder(self):
        folder = os.path.join(self.j.tmp, "run")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        return folder

    def launch(self):
        self.j.start([self.profile, "--no-splash"])
        self.main = self.j.wait_window("Brisendal - .*")
        return self.main

    def title(self):
        return xdotool("getwindowname", self.main).strip()

    def wait_title(self, path, timeout=10):
        poll("the title naming %s" % path, lambda: self.title() == "Brisendal - " + path, timeout)

    def press_in_tree(self, key, path):
        """A key that moves the tree's selection onto path; pressed again
        while the busy tree refused it (the selection did not move)."""
        before = self.title()
        self.j.press_until(self.main, key, "the title naming %s" % path,
                           lambda: self.title() == "Brisendal - " + path, lambda: self.title() == before)

    def go_to(self, path):
        """Ctrl+G, the path typed, Enter: the node selected in the tree (a
        site or remote folder on the way that is not known yet is connected
        or listed first, so the title names the path once all of it is)."""
        j = self.j
        # Go To waits for an idle window: pressed again while it did not open.
        dlg = j.press_until(self.main, "ctrl+g", "the Go To dialog", lambda: (j.windows("Go To") or [None])[0],
                            lambda: not j.windows("Go To"))
        j.key(dlg, "ctrl+a")
        j.type_text(dlg, path)
        j.key(dlg, "Return")
        j.wait_no_window("Go To")
        if not (path.startswith("C:") and len(path) <= 3):
            poll("the title naming %s" % path,
                 lambda: self.title().lower().rstrip("/") == ("Brisendal - " + path).lower().rstrip("/"), 20)

    def wait_tree(self, root, expected, what, timeout=60):
        """Waits until the files below root are expected, byte for byte."""
        try:
            poll(what, lambda: read_tree(root) == expected, timeout, step=0.25)
        except AssertionError:
            self.fail("%s: found %s; expected %s" % (what, describe(read_tree(root)), describe(expected)))

    def close(self):
        self.j.key(self.main, "alt+F4")
        self.assertEqual(self.j.wait_exit(), 0)

    @staticmethod
    def listings(server):
        log = server.log_file.read_text(errors="replace") if server.log_file.exists() else ""
        return len(re.findall(r"\b(?:LIST|MLSD)\b", log))

    @staticmethod
    def log_of(server):
        return server.log_file.read_text(errors="replace") if server.log_file.exists() else ""

    def go_to_listed(self, path, server):
        """Go To a site or remote folder that is not known yet: the program
        connects the site and lists the folders on the way, then selects it
        (and lists it in the content pane)."""
        before = self.listings(server)
        self.go_to(path)
        poll("%s listed" % path, lambda: self.listings(server) > before, 10)

    # --- where things are on the screen ---

    def tree_point(self):
        """Where the node selected in the folder tree is on the screen, in
        the window's own coordinates, found without a theme's colours: the
        selection is moved one row up and back (the title names each), and
        of the two bands of the tree that change, the lower one is the
        node's; the point is the middle of what changed in it, its
        highlighted label."""
        j = self.j
        rect = j.strip_rect(self.main, 0.0, 0.5)
        title = self.title()
        j.key(self.main, "alt+1")
        before = j.settled(rect)
        j.press_until(self.main, "Up", "the selection moved up", lambda: self.title() != title,
                      lambda: self.title() == title)
        moved = j.settled(rect)
        self.press_in_tree("Down", title[len("Brisendal - "):])
        bands = changed_bands(before, moved)
        if len(bands) == 1:
            # The two rows' bands touch: each is half of it.
            top, bottom, left, right = bands[0]
            bands = [(top, (top + bottom) // 2, left, right), ((top + bottom) // 2, bottom, left, right)]
        self.assertEqual(len(bands), 2, "the tree changed in other places than two rows: %s" % bands)
        top, bottom, left, right = bands[1]
        # The node shows selected again.
        poll("the node selected again", lambda: j.settled(rect)[top:bottom] == before[top:bottom], 10)
        return (rect[0] - j.geometry(self.main)[0] + (left + right) // 2, (top + bottom) // 2)
