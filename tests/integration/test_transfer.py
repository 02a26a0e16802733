"""File and folder transfers through ftpprobe: get, put, cp and xcp against
pyftpdlib and vsftpd in active and passive mode, checked byte for byte on
both sides; the transfer types on the wire and on disk; resumed downloads
(also against a server that refuses REST, scripted); the overwrite answers
across one request; names from a server that would leave the destination
folder; a local write error; moves whose one entry fails.

Local paths are drive-letter paths on a temporary drive C:
(BRISENDAL_DRIVES); the servers' roots are on this machine's disk, so both
ends are read directly.
"""
import hashlib
import os
import re
import resource
import shutil
import signal
import tempfile
import threading
import unittest
from pathlib import Path
from unittest import mock

import probe_driver as pd
import scripted_ftpd as S
from ftpservers import make_server

MODES = ("active", "passive")
# (server kind, login): pyftpdlib's user has every right on the root,
# vsftpd's anonymous login writes anywhere in its root.
LOGINS = (("pyftpdlib", "user"), ("vsftpd", "anonymous"))
ROWS = [(kind, login, mode) for kind, login in LOGINS for mode in MODES]

# A tree of three levels: tree/, tree/sub/, tree/sub/deeper/.
TREE = {
    "one.bin": os.urandom(70001),
    "empty.dat": b"",
    "sub/two.txt": b"line 1\nline 2\n",
    "sub/deeper/three.bin": os.urandom(4097),
}


def make_tree(root, files=TREE):
    for rel, data in files.items():
        path = Path(root) / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def type_in_force(cmds, index):
    """The last TYPE command before cmds[index] (the session sends TYPE only
    when the type changes), or None."""
    return next((c for c in reversed(cmds[:index]) if c.startswith("TYPE ")), None)


def read_tree(root):
    """{relative path: bytes} of every file, and the set of folders."""
    root = Path(root)
    files, folders = {}, set()
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root).as_posix()
        if path.is_dir() and not path.is_symlink():
            folders.add(rel)
        else:
            files[rel] = path.read_bytes()
    return files, folders


def tree_folders(files):
    out = set()
    for rel in files:
        parts = rel.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            out.add("/".join(parts[:i]))
    return out


class TransferCase(unittest.TestCase):
    """A local drive C: and helpers shared by the test classes."""

    def setUp(self):
        self.new_drive()
        # The private temporary folder of the runs.
        self.temp = Path(tempfile.mkdtemp(prefix="brisendal-xfer-run-"))
        self.addCleanup(shutil.rmtree, self.temp, True)

    def new_drive(self):
        self.drive = Path(tempfile.mkdtemp(prefix="brisendal-xfer-"))
        self.addCleanup(shutil.rmtree, self.drive, True)

    def local(self, rel=""):
        return self.drive / rel

    def cpath(self, rel=""):
        """The drive-letter path of rel on drive C:."""
        return "c:/" + rel if rel else "c:"

    def probe(self, url, *args, mode="active", options=()):
        argv = pd.mode_options(mode) + ["--log", "--status"] + list(options) + [url] + list(args)
        return pd.run_probe(*argv, env={"BRISENDAL_DRIVES": "C=%s" % self.drive,
                                        "XDG_RUNTIME_DIR": str(self.temp)})

    def assertOk(self, run):
        self.assertEqual(run.status, 0, run.describe())
        self.assertEqual(run.messages, [], run.describe())

    def assertTreeEqual(self, root, files, run):
        got_files, got_folders = read_tree(root)
        self.assertEqual(sorted(got_files), sorted(files), run.describe())
        for rel, data in files.items():
            self.assertTrue(got_files[rel] == data, "%s differs\n%s" % (rel, run.describe()))
        self.assertEqual(got_folders, tree_folders(files), run.describe())

    def dialogs(self, run):
        return [line for line in run.lines if line == "DIALOG: Overwrite Confirmation"]


@pd.require_probe
class RealServerTransferTest(TransferCase):

    def for_each(self, scenario, rows=ROWS):
        for kind, login, mode in rows:
            with self.subTest(server=kind, login=login, mode=mode):
                self.new_drive()
                server = make_server(kind, login)
                server.start()
                self.addCleanup(server.stop)
                try:
                    scenario(server.targets()[login], mode)
                finally:
                    server.stop()

    def run_on(self, t, mode, *args, options=()):
        return self.probe(t.url(), *args, mode=mode, options=options)

    # Every direction, a file and a tree, copy and move.

    def test_download_file_and_tree(self):
        def scenario(t, mode):
            for move in (False, True):
                src = "down-move" if move else "down-copy"
                make_tree(t.disk(src), TREE)
                dest = "got-" + src
                self.local(dest).mkdir()
                options = ["--move"] if move else []
                run = self.run_on(t, mode, "get", src + "/one.bin", src + "/sub", self.cpath(dest),
                                  options=options)
                self.assertOk(run)
                self.assertTreeEqual(self.local(dest), {
                    "one.bin": TREE["one.bin"], "sub/two.txt": TREE["sub/two.txt"],
                    "sub/deeper/three.bin": TREE["sub/deeper/three.bin"]}, run)
                left, _ = read_tree(t.disk(src))
                if move:
                    self.assertEqual(sorted(left), ["empty.dat"], run.describe())
                    self.assertFalse(t.disk(src + "/sub").exists())
                else:
                    self.assertEqual(left, TREE)
                # Binary by default, on the wire for every file; TYPE goes
                # out only where the type changes (listings are TYPE A).
                retrs = [c for c in run.commands if c.startswith("RETR ")]
                self.assertEqual(len(retrs), 3, run.describe())
                cmds = run.commands
                self.assertEqual([type_in_force(cmds, cmds.index(r)) for r in retrs],
                                 ["TYPE I"] * 3, run.describe())
                types = [c for c in cmds if c.startswith("TYPE ")]
                self.assertEqual([a for a, b in zip(types, types[1:]) if a == b], [],
                                 run.describe())
        self.for_each(scenario)

    def test_upload_file_and_tree(self):
        def scenario(t, mode):
            for move in (False, True):
                src = "up-move-%s" % mode if move else "up-copy-%s" % mode
                make_tree(self.local(src), TREE)
                t.make_dir("into-" + src)
                options = ["--move"] if move else []
                run = self.run_on(t, mode, "put", self.cpath(src + "/one.bin"),
                                  self.cpath(src + "/sub"), "into-" + src, options=options)
                self.assertOk(run)
                self.assertTreeEqual(t.disk("into-" + src), {
                    "one.bin": TREE["one.bin"], "sub/two.txt": TREE["sub/two.txt"],
                    "sub/deeper/three.bin": TREE["sub/deeper/three.bin"]}, run)
                left, _ = read_tree(self.local(src))
                self.assertEqual(sorted(left), ["empty.dat"] if move else sorted(TREE),
                                 run.describe())
                self.assertEqual(self.local(src + "/sub").exists(), not move)
                if move:
                    # Both servers list SIZE: every binary file stored is
                    # confirmed by it before its source goes.
                    self.assertIn("SIZE", run.features(), run.describe())
                    cmds = run.commands
                    stors = [i for i, c in enumerate(cmds) if c.startswith("STOR ")]
                    self.assertEqual(len(stors), 3, run.describe())
                    self.assertEqual([cmds[i + 1] for i in stors],
                                     ["SIZE" + cmds[i][len("STOR"):] for i in stors], run.describe())
                # The upload of a whole tree into a folder that does not
                # exist creates every level.
                run = self.run_on(t, mode, "put", self.cpath(src), "new/level")
                self.assertOk(run)
                self.assertTreeEqual(t.disk("new/level/" + src),
                                     {"empty.dat": b""} if move else TREE, run)
                shutil.rmtree(t.disk("new"))
        self.for_each(scenario)

    def test_same_site_file_and_tree(self):
        def scenario(t, mode):
            for move in (False, True):
                src = "cp-move" if move else "cp-copy"
                make_tree(t.disk(src), TREE)
                t.make_dir("cp-into-" + src)
                options = ["--move"] if move else []
                run = self.run_on(t, mode, "cp", src + "/one.bin", src + "/sub/", "cp-into-" + src,
                                  options=options)
                self.assertOk(run)
                self.assertTreeEqual(t.disk("cp-into-" + src), {
                    "one.bin": TREE["one.bin"], "sub/two.txt": TREE["sub/two.txt"],
                    "sub/deeper/three.bin": TREE["sub/deeper/three.bin"]}, run)
                left, _ = read_tree(t.disk(src))
                self.assertEqual(sorted(left), ["empty.dat"] if move else sorted(TREE))
                # The temporary files went to the private folder and are gone.
                private = self.temp / ("brisendal-%d" % os.getuid())
                self.assertTrue(private.is_dir(), run.describe())
                self.assertEqual(list(private.iterdir()), [], run.describe())
        self.for_each(scenario)

    def test_same_site_copy_onto_or_into_itself(self):
        # A copy onto the item's own path does nothing (a move must not
        # then delete the only copy); a folder copied into itself fails at
        # once instead of growing level after level.
        cases = (
            ("file onto itself", [], ["cp", "SRC/one.bin", "SRC/"], []),
            ("file moved onto itself", ["--move"], ["cp", "SRC/one.bin", "SRC/"], []),
            ("folder moved onto itself", ["--move"], ["cp", "SRC/", ""], []),
            ("folder into itself", [], ["cp", "SRC/", "SRC/sub/"], ["Failed to copy"]),
        )

        def scenario(t, mode):
            for n, (name, options, args, messages) in enumerate(cases):
                with self.subTest(case=name):
                    src = "self-%s-%d" % (mode, n)
                    make_tree(t.disk(src), TREE)
                    run = self.run_on(t, mode, *[a.replace("SRC", src) for a in args],
                                      options=options)
                    self.assertEqual([m.splitlines()[0] for m in run.messages], messages,
                                     run.describe())
                    self.assertEqual(run.status, 1 if messages else 0, run.describe())
                    self.assertEqual([c for c in run.commands
                                      if c.split(" ")[0] in ("RETR", "STOR", "DELE", "RMD", "MKD")],
                                     [], run.describe())
                    self.assertTreeEqual(t.disk(src), TREE, run)
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "pyftpdlib"])

    def test_between_two_sites(self):
        # From pyftpdlib (slot 1) to vsftpd (slot 2) and back, copy and move.
        for mode in MODES:
            with self.subTest(mode=mode):
                first = make_server("pyftpdlib", "user")
                second = make_server("vsftpd", "anonymous")
                for s in (first, second):
                    s.start()
                    self.addCleanup(s.stop)
                a = first.targets()["user"]
                b = second.targets()["anonymous"]
                make_tree(a.disk("tree"), TREE)
                b.make_dir("dest")
                run = self.probe(a.url(), "xcp", b.url(), "tree/", "tree/one.bin", "dest", mode=mode)
                self.assertOk(run)
                self.assertTreeEqual(b.disk("dest/tree"), TREE, run)
                self.assertEqual(b.disk("dest/one.bin").read_bytes(), TREE["one.bin"])
                # The download shows in slot 1, the upload in slot 2.
                # Every text the sessions set counts: one that lasts a few
                # milliseconds may never be drawn when the machine is busy.
                self.assertIn("receive file one.bin", run.state_texts(1), run.describe())
                self.assertIn("send file one.bin", run.state_texts(2), run.describe())
                self.assertNotIn("send file", " ".join(run.state_texts(1) + run.status_texts(1)))
                self.assertNotIn("receive file", " ".join(run.state_texts(2) + run.status_texts(2)))
                private = self.temp / ("brisendal-%d" % os.getuid())
                self.assertEqual(list(private.iterdir()), [], run.describe())

                moved = self.probe(b.url(), "--move", "xcp", a.url(), "dest/tree/", "back", mode=mode)
                self.assertOk(moved)
                self.assertTreeEqual(a.disk("back/tree"), TREE, moved)
                self.assertFalse(b.disk("dest/tree").exists(), moved.describe())
                self.assertTrue(b.disk("dest/one.bin").exists())
                # The temporary files of both runs are gone.
                self.assertEqual(list(private.iterdir()), [], moved.describe())
                first.stop()
                second.stop()

    # Transfer types.

    def test_transfer_types_on_wire_and_disk(self):
        unix_text = b"alpha\nbeta\n\ngamma\n"
        dos_text = b"alpha\r\nbeta\r\n\r\ngamma\r\n"
        # (type options, file name, TYPE expected)
        rows = [
            (["--type", "text"], "notes.bin", "A"),
            (["--type", "binary"], "readme.txt", "I"),
            (["--type", "auto"], "readme.TXT", "A"),
            (["--type", "auto"], "data.bin", "I"),
            (["--type", "auto"], "Makefile", "I"),
            (["--type", "auto", "--ext", "BIN,MD"], "data.bin", "A"),
            (["--type", "auto", "--ext", "md"], "readme.txt", "I"),
        ]

        def scenario(t, mode):
            # vsftpd stores what came over the wire; pyftpdlib turns the
            # wire's CR LF of TYPE A into its own LF.
            text_on_server = dos_text if t.server.name == "vsftpd" else unix_text
            for n, (options, name, letter) in enumerate(rows):
                folder = "types%d" % n
                self.local(folder).mkdir()
                (self.local(folder) / name).write_bytes(unix_text)
                t.make_dir(folder)
                up = self.run_on(t, mode, "put", self.cpath(folder + "/" + name), folder,
                                 options=options)
                self.assertOk(up)
                cmds = up.commands
                self.assertEqual(type_in_force(cmds, cmds.index("STOR " + t.remote(folder + "/" + name))),
                                 "TYPE " + letter, up.describe())
                self.assertEqual(t.disk(folder + "/" + name).read_bytes(),
                                 text_on_server if letter == "A" else unix_text, up.describe())

                back = "back%d" % n
                self.local(back).mkdir()
                down = self.run_on(t, mode, "get", folder + "/" + name, self.cpath(back),
                                   options=options)
                self.assertOk(down)
                cmds = down.commands
                self.assertEqual(type_in_force(cmds, cmds.index("RETR " + t.remote(folder + "/" + name))),
                                 "TYPE " + letter, down.describe())
                self.assertEqual((self.local(back) / name).read_bytes(), unix_text, down.describe())
        self.for_each(scenario)

    # Resume and the overwrite answers.

    def test_resume_after_cut_download(self):
        # vsftpd accepts REST; the local file holds the first part.
        data = os.urandom(300000)

        def scenario(t, mode):
            t.make_file("big.bin", data)
            self.local("cut").mkdir(exist_ok=True)
            (self.local("cut") / "big.bin").write_bytes(data[:123457])
            run = self.run_on(t, mode, "get", "big.bin", self.cpath("cut"),
                              options=["--answer", "resume"])
            self.assertOk(run)
            self.assertIn("REST 123457", run.commands, run.describe())
            self.assertEqual(run.reply_to("REST 123457")[:3], "350")
            self.assertEqual(len(self.dialogs(run)), 1)
            self.assertTrue((self.local("cut") / "big.bin").read_bytes() == data)

            # A text download starts again from the beginning, without REST.
            text = b"one\ntwo\nthree\n" * 1000
            t.make_file("log.txt", text)
            (self.local("cut") / "log.txt").write_bytes(text[:100])
            run = self.run_on(t, mode, "get", "log.txt", self.cpath("cut"),
                              options=["--answer", "resume", "--type", "text"])
            self.assertOk(run)
            self.assertFalse([c for c in run.commands if c.startswith("REST ") and c != "REST 100"
                              and c != "REST 0"], run.describe())
            self.assertEqual((self.local("cut") / "log.txt").read_bytes(), text)
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "vsftpd"])

    def test_overwrite_answers_across_one_request(self):
        names = ["a.bin", "b.bin", "c.bin"]
        new = {n: os.urandom(2000 + i) for i, n in enumerate(names)}
        old = {n: b"old " + n.encode() for n in names}
        # (answer, questions asked, local content afterwards by name)
        rows = [
            ("overwrite-all", 1, new),
            ("skip-all", 1, old),
            ("overwrite", 2, new),
            ("skip", 2, old),
        ]

        def scenario(t, mode):
            for name, data in new.items():
                t.make_file("ow/" + name, data)
            for answer, questions, expected in rows:
                folder = "ow-%s" % answer
                self.local(folder).mkdir(exist_ok=True)
                for name in names[:2]:
                    (self.local(folder) / name).write_bytes(old[name])
                # c.bin does not exist locally: no question for it; the
                # answers for all hold for the rest of the request only.
                run = self.run_on(t, mode, "get", *["ow/" + n for n in names], self.cpath(folder),
                                  options=["--answer", answer])
                self.assertOk(run)
                self.assertEqual(len(self.dialogs(run)), questions, run.describe())
                for name in names[:2]:
                    self.assertEqual((self.local(folder) / name).read_bytes(), expected[name], answer)
                self.assertEqual((self.local(folder) / "c.bin").read_bytes(), new["c.bin"])
                # Skipped files are not even asked for.
                self.assertEqual(len([c for c in run.commands if c.startswith("RETR")]),
                                 3 if expected is new else 1, run.describe())
        self.for_each(scenario)

    def test_resume_all_resumes_every_existing_file(self):
        data = {n: os.urandom(5000) for n in ("r1.bin", "r2.bin")}

        def scenario(t, mode):
            folder = "ra-" + mode
            self.local(folder).mkdir()
            for name, payload in data.items():
                t.make_file("ra/" + name, payload)
                (self.local(folder) / name).write_bytes(payload[:1000])
            run = self.run_on(t, mode, "get", "ra/r1.bin", "ra/r2.bin", self.cpath(folder),
                              options=["--answer", "resume-all"])
            self.assertOk(run)
            self.assertEqual(len(self.dialogs(run)), 1, run.describe())
            self.assertEqual([c for c in run.commands if c == "REST 1000"], ["REST 1000"] * 2)
            for name, payload in data.items():
                self.assertEqual((self.local(folder) / name).read_bytes(), payload)
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "vsftpd"])

    # Faults.

    def test_server_names_never_leave_the_destination(self):
        def scenario(t, mode):
            folder = "names-" + mode
            make_tree(t.disk(folder), {"fine.txt": b"ok", "sub/inner.txt": b"in"})
            (t.disk(folder) / "back\\slash").write_bytes(b"bad")
            (t.disk(folder) / "sub" / "..\\escape").write_bytes(b"bad")
            dest = "dest-" + mode
            self.local(dest).mkdir()
            run = self.probe(t.url(), "--move", "get", folder + "/", self.cpath(dest), mode=mode)
            self.assertNotEqual(run.status, 0, run.describe())
            failed = sorted(m.splitlines()[2] for m in run.messages
                            if m.startswith("Failed to move\nfrom "))
            self.assertEqual(failed, ["to " + self.cpath(dest + "/" + folder + "/back\\slash"),
                                      "to " + self.cpath(dest + "/" + folder + "/sub/..\\escape")],
                             run.describe())
            self.assertEqual(len(run.messages), 2, run.describe())
            # Nothing but the safe entries arrived, nothing outside the folder.
            files, _ = read_tree(self.drive)
            self.assertEqual(sorted(files), [dest + "/" + folder + "/fine.txt",
                                             dest + "/" + folder + "/sub/inner.txt"])
            # The move kept the source folders with the failed entries;
            # the entries that moved are gone from the server.
            left, _ = read_tree(t.disk(folder))
            self.assertEqual(sorted(left), ["back\\slash", "sub/..\\escape"])

            # A single file whose name holds a backslash fails the same way.
            single = self.probe(t.url(), "get", folder + "/back\\slash", self.cpath(dest), mode=mode)
            self.assertNotEqual(single.status, 0)
            self.assertEqual([m.splitlines()[0] for m in single.messages], ["Failed to copy"])
            self.assertFalse([c for c in single.commands if c.startswith("RETR")])
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "pyftpdlib"])

    def test_upload_move_with_a_failing_entry_keeps_the_source(self):
        def scenario(t, mode):
            src = "src-" + mode
            make_tree(self.local(src), {"a.txt": b"a", "sub/b.txt": b"b"})
            os.symlink("/nonexistent/target", self.local(src) / "dangling")
            t.make_dir("moved-" + mode)
            run = self.run_on(t, mode, "put", self.cpath(src), "moved-" + mode, options=["--move"])
            self.assertNotEqual(run.status, 0, run.describe())
            self.assertEqual([m.splitlines()[:2] for m in run.messages],
                             [["Failed to move", "from " + self.cpath(src + "/dangling")]],
                             run.describe())
            self.assertEqual(t.disk("moved-%s/%s/a.txt" % (mode, src)).read_bytes(), b"a")
            self.assertEqual(t.disk("moved-%s/%s/sub/b.txt" % (mode, src)).read_bytes(), b"b")
            # The moved entries are gone, the folder and the failed entry stay.
            self.assertTrue(self.local(src).is_dir())
            self.assertTrue(os.path.islink(self.local(src) / "dangling"))
            self.assertFalse(self.local(src + "/a.txt").exists())
            self.assertFalse(self.local(src + "/sub").exists())
        self.for_each(scenario)

    def test_folder_move_keeps_every_folder_above_an_entry_not_moved(self):
        # An entry left where it was, one level down (its download fails:
        # a local folder holds its place) or in the folder itself (skipped
        # in the overwrite question), keeps the folders that hold it: no
        # RMD is sent for them and no removal failure is reported.
        cases = (
            ("failed-below", "yes", lambda dest: (dest / "sub" / "b.bin").mkdir(parents=True),
             ["sub/b.bin"], 1),
            ("skipped", "skip", lambda dest: (dest.mkdir(), (dest / "a.txt").write_bytes(b"old")),
             ["a.txt"], 0),
        )

        def scenario(t, mode):
            for name, answer, prepare, kept, failures in cases:
                with self.subTest(case=name):
                    folder = "%s-%s" % (name, mode)
                    make_tree(t.disk(folder), {"a.txt": b"a", "sub/b.bin": b"b", "sub/c.txt": b"c"})
                    dest = self.local("into-" + folder)
                    dest.mkdir()
                    prepare(dest / folder)
                    run = self.probe(t.url(), "--move", "get", folder + "/", self.cpath(dest.name),
                                     mode=mode, options=["--answer", answer])
                    self.assertEqual([m.splitlines()[0] for m in run.messages],
                                     ["Failed to move"] * failures, run.describe())
                    # (A subfolder that moved whole is removed, as it should be.)
                    kept_folders = {"/" + folder} | {"/%s/%s" % (folder, k.rsplit("/", 1)[0])
                                                     for k in kept if "/" in k}
                    removed = [c[4:] for c in run.commands if c.startswith("RMD ")]
                    self.assertEqual(kept_folders.intersection(removed), set(), run.describe())
                    left, _ = read_tree(t.disk(folder))
                    self.assertEqual(sorted(left), kept, run.describe())
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "pyftpdlib"])

    def test_upload_never_opens_pipes_or_devices(self):
        # A named pipe would hold the session until a writer came, and a
        # device is no file: each fails with the copy message before
        # anything is stored for it, and the rest of the tree goes up.

        def scenario(t, mode):
            src = "special-" + mode
            make_tree(self.local(src), {"a.txt": b"a", "sub/b.txt": b"b"})
            pipes = [self.local(src) / "pipe", self.local(src) / "sub" / "pipe"]
            for pipe in pipes:
                os.mkfifo(pipe)
            os.symlink("/dev/null", self.local(src) / "null")
            t.make_dir("into-" + mode)
            # A writer that does not wait gets in only while a reader has a
            # pipe open, and lets a waiting reader go on.
            done, opened = threading.Event(), []

            def writer():
                while not done.is_set():
                    for pipe in pipes:
                        try:
                            os.close(os.open(pipe, os.O_WRONLY | os.O_NONBLOCK))
                            opened.append(pipe)
                        except OSError:
                            pass
                    done.wait(0.001)
            thread = threading.Thread(target=writer)
            thread.start()
            try:
                run = self.run_on(t, mode, "put", self.cpath(src), self.cpath(src + "/null"),
                                  "into-" + mode)
            finally:
                done.set()
                thread.join()
            self.assertEqual(opened, [], run.describe())
            self.assertNotEqual(run.status, 0, run.describe())
            self.assertEqual(sorted(m.splitlines()[:2] for m in run.messages), [
                ["Failed to copy", "from " + self.cpath(src + "/null")],
                ["Failed to copy", "from " + self.cpath(src + "/null")],
                ["Failed to copy", "from " + self.cpath(src + "/pipe")],
                ["Failed to copy", "from " + self.cpath(src + "/sub/pipe")]], run.describe())
            self.assertTreeEqual(t.disk("into-%s/%s" % (mode, src)),
                                 {"a.txt": b"a", "sub/b.txt": b"b"}, run)
            self.assertFalse(t.disk("into-%s/null" % mode).exists(), run.describe())
            self.assertNotIn("STOR", " ".join(c for c in run.commands if "pipe" in c or "null" in c))
        self.for_each(scenario, rows=[r for r in ROWS if r[0] == "pyftpdlib"])

    # Symbolic links in a remote tree.

    def test_links_back_up_the_tree_are_not_followed(self):
        # "loop -> .." names the folder above the tree and "self -> ." the
        # tree itself: followed, each copies the tree into itself level after
        # level. Both fail with the copy message before anything is made for
        # them; a link to a folder beside the tree is copied as that folder.
        def scenario(t, mode):
            for move in (False, True):
                src = "linked-%s-%s" % (mode, "move" if move else "copy")
                make_tree(t.disk(src), {"a.txt": b"a", "sub/b.txt": b"b"})
                os.symlink("..", t.disk(src) / "loop")
                os.symlink(".", t.disk(src + "/sub") / "self")
                expected = {"a.txt": b"a", "sub/b.txt": b"b"}
                if not move:
                    # (A move would empty the folder the link names.)
                    make_tree(t.disk("beside-" + src), {"c.txt": b"c"})
                    os.symlink("../beside-" + src, t.disk(src) / "side")
                    expected["side/c.txt"] = b"c"
                dest = "got-" + src
                self.local(dest).mkdir()
                options = ["--move"] if move else []
                run = self.run_on(t, mode, "get", src + "/", self.cpath(dest), options=options)
                self.assertNotEqual(run.status, 0, run.describe())
                verb = "Failed to move" if move else "Failed to copy"
                self.assertEqual(sorted(m.splitlines()[:3] for m in run.messages), [
                    [verb, "from %s : %s/loop" % (t.server.host, src),
                     "to " + self.cpath(dest + "/" + src + "/loop")],
                    [verb, "from %s : %s/sub/self" % (t.server.host, src),
                     "to " + self.cpath(dest + "/" + src + "/sub/self")]], run.describe())
                self.assertTreeEqual(self.local(dest + "/" + src), expected, run)
                # The login folder at connect (MLSD where the server offers
                # it), then each folder of the tree once, with LIST, which
                # shows the links.
                listings = [c for c in run.commands if c in ("LIST", "MLSD")]
                self.assertEqual(listings, [run.listing_command()] + ["LIST"] * (len(tree_folders(expected)) + 1),
                                 run.describe())
                # A move keeps the folders that hold the refused links.
                self.assertTrue(os.path.islink(t.disk(src) / "loop"))
                self.assertTrue(os.path.islink(t.disk(src + "/sub") / "self"))
                self.assertEqual(t.disk(src + "/a.txt").exists(), not move)
                self.assertEqual(t.disk(src + "/sub/b.txt").exists(), not move)
        self.for_each(scenario)

    def test_a_tree_deeper_than_64_levels_is_cut_there(self):
        # A link loop that the listing cannot show as one (its target named
        # through another link, or by a disk path the server's clients never
        # see) makes an endless tree; the system's own limit on links in a
        # path is not every server's. The copy goes no further than 64
        # levels of folders below the folder asked for: the folder below
        # fails with the copy message. A real tree one level deeper shows it.
        levels = 66
        files = {"d/" * n + "a.txt": b"%d" % n for n in range(levels + 1)}

        def scenario(t, mode):
            make_tree(t.disk("deep"), files)
            self.local("got").mkdir()
            run = self.run_on(t, mode, "get", "deep/", self.cpath("got"))
            self.assertNotEqual(run.status, 0, run.describe())
            cut = "deep" + "/d" * 65
            self.assertEqual([m.splitlines()[:3] for m in run.messages], [
                ["Failed to copy", "from %s : %s" % (t.server.host, cut),
                 "to " + self.cpath("got/" + cut)]], run.describe())
            self.assertTreeEqual(self.local("got/deep"),
                                 {k: v for k, v in files.items() if k.count("/") <= 64}, run)
        self.for_each(scenario, rows=[r for r in ROWS if r[2] == "passive"])

    def test_local_write_error_fails_and_removes_the_partial_file(self):
        # ftpprobe runs with a limit on the size of the files it writes, so
        # that writing past it fails as a full disk does ("file too large";
        # the signal for it is ignored, so the write reports the error).
        limit = 20000

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        def scenario(t, mode):
            t.make_file("full.bin", os.urandom(50000))
            t.make_file("fine.bin", b"fine")
            dest = "full-" + mode
            self.local(dest).mkdir()
            argv = pd.mode_options(mode) + ["--log", t.url(), "get", "full.bin", "fine.bin",
                                            self.cpath(dest)]
            run = pd.run_probe(*argv, env={"BRISENDAL_DRIVES": "C=%s" % self.drive,
                                           "XDG_RUNTIME_DIR": str(self.temp)},
                               preexec_fn=limit_file_size)
            self.assertNotEqual(run.status, 0, run.describe())
            self.assertEqual([m.splitlines()[:3] for m in run.messages],
                             [["Failed to copy", "from %s : full.bin" % t.server.host,
                               "to " + self.cpath(dest + "/full.bin")]], run.describe())
            self.assertEqual(sorted(os.listdir(self.local(dest))), ["fine.bin"], run.describe())
            self.assertEqual((self.local(dest) / "fine.bin").read_bytes(), b"fine")
        self.for_each(scenario, rows=[r for r in ROWS if r[2] == "passive"])


@pd.require_probe
class StopTransferTest(TransferCase):
    """Stop pressed while a file moves: ABOR once, no message box, the run
    ends by itself; a cut download keeps what arrived (a later resume
    continues it)."""

    def test_stop_during_download_and_upload(self):
        data = os.urandom(3000000)
        # The upload is larger than what the loopback's socket buffers hold,
        # so that its sending still runs when the stop comes.
        upload = os.urandom(32 * 1024 * 1024)
        for mode in MODES:
            with self.subTest(mode=mode):
                self.new_drive()
                # 300 kB/s: the stop lands while the data flows.
                server = make_server("vsftpd", "anonymous", rate=300000)
                server.start()
                self.addCleanup(server.stop)
                t = server.targets()["anonymous"]
                t.make_file("slow.bin", data)
                self.local("down").mkdir()
                (self.local("up.bin")).write_bytes(upload)
                for args in (["get", "slow.bin", self.cpath("down")],
                             ["put", self.cpath("up.bin"), ""]):
                    run = self.probe(t.url(), *args, mode=mode, options=["--stop-at", "KBytes"])
                    self.assertEqual(run.status, 1, run.describe())
                    self.assertIn("stopped", run.err, run.describe())
                    self.assertEqual(run.messages, [], run.describe())
                    self.assertEqual(run.commands.count("ABOR"), 1, run.describe())
                cut = (self.local("down") / "slow.bin").read_bytes()
                self.assertLess(len(cut), len(data))
                self.assertTrue(data.startswith(cut))
                server.stop()


class Receive:
    """A transcript action of the scripted server: takes what the client
    sends on the data connection until the client closes it (bounded by the
    server's timeout)."""

    def __init__(self):
        self.data = b""


class _ReceivingSession(S._Session):
    """The scripted server's session with the Receive action."""

    def _do(self, action, number):
        if not isinstance(action, Receive):
            return super()._do(action, number)
        conn = self._open_data(number)
        if conn is None:
            raise S._Closed()
        conn.settimeout(self.srv.timeout)
        chunks = []
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                break
            chunks.append(chunk)
        action.data += b"".join(chunks)
        return False


@pd.require_probe
class ScriptedTransferTest(TransferCase):
    """Exact sequences the real servers cannot be made to produce."""

    LISTING = b"-rw-r--r--   1 ftp  ftp      10 Jan 12  2001 f.bin\r\n"

    def play(self, steps, *args, options=()):
        server = S.ScriptedServer(steps)
        server.start()
        self.addCleanup(server.stop)
        try:
            run = self.probe("ftp://u:p@127.0.0.1:%d" % server.port, *args, options=options)
        finally:
            server.wait_done(5)
            server.stop()
        self.assertEqual(server.errors, [], "%s\nserver saw: %s" % (run.describe(), server.sessions))
        return run

    def test_refused_rest_rewrites_the_file(self):
        # The server accepted REST 100 at login but refuses this REST.
        for mode in MODES:
            with self.subTest(mode=mode):
                folder = "refused-" + mode
                self.local(folder).mkdir()
                (self.local(folder) / "f.bin").write_bytes(b"01234567")
                data_cmd = ("PASV", S.Pasv()) if mode == "passive" else \
                    (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n")
                steps = (S.login() + S.listing(mode, self.LISTING) + S.listing(mode, self.LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_cmd,
                            ("REST 8", b"502 REST not implemented.\r\n"),
                            (re.escape("RETR /home/u/f.bin"),
                             [b"150 Opening (10 bytes).\r\n", S.Data(b"ABCDEFGHIJ"), S.CLOSE_DATA,
                              b"226 Done.\r\n"])])
                run = self.play(steps, "get", "f.bin", self.cpath(folder),
                                options=pd.mode_options(mode) + ["--answer", "resume"])
                self.assertOk(run)
                self.assertEqual((self.local(folder) / "f.bin").read_bytes(), b"ABCDEFGHIJ")

    def test_folder_entries_run_last_first_folders_before_files(self):
        # Each entry of a folder copy goes right behind the running folder
        # action, so they run in reverse: the subfolders, last first, then
        # the files, last first. The transcript holds them to that order.
        folder_listing = (b"-rw-r--r--   1 ftp  ftp       2 Jan 12  2001 f1.bin\r\n"
                          b"drwxr-xr-x   2 ftp  ftp    4096 Jan 12  2001 d1\r\n"
                          b"-rw-r--r--   1 ftp  ftp       2 Jan 12  2001 f2.bin\r\n"
                          b"drwxr-xr-x   2 ftp  ftp    4096 Jan 12  2001 d2\r\n")

        def retr(name, payload):
            return [("TYPE I", b"200 Type set to I.\r\n"),
                    (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n"),
                    (re.escape("RETR /home/u/ord/" + name),
                     [b"150 Opening.\r\n", S.Data(payload), S.CLOSE_DATA, b"226 Done.\r\n"])]

        self.local("dest").mkdir()
        steps = (S.login() + S.listing("active", self.LISTING)
                 + S.listing("active", folder_listing, cwd="/home/u/ord")
                 + S.listing("active", b"", cwd="/home/u/ord/d2")
                 + S.listing("active", b"", cwd="/home/u/ord/d1")
                 + retr("f2.bin", b"f2") + retr("f1.bin", b"f1"))
        run = self.play(steps, "get", "ord/", self.cpath("dest"))
        self.assertOk(run)
        files, folders = read_tree(self.local("dest/ord"))
        self.assertEqual(files, {"f1.bin": b"f1", "f2.bin": b"f2"}, run.describe())
        self.assertEqual(folders, {"d1", "d2"}, run.describe())

    def test_resume_is_not_offered_without_rest_at_login(self):
        # The server refused REST 100 at login: the overwrite question comes
        # without its resume buttons, so a resume answer can only be the box
        # closed, which skips the file.
        for answer in ("resume", "resume-all"):
            with self.subTest(answer=answer):
                folder = "no-resume-" + answer
                self.local(folder).mkdir()
                (self.local(folder) / "f.bin").write_bytes(b"0123")
                steps = (S.login(rest=(b"502 REST not implemented.\r\n",))
                         + S.listing("active", self.LISTING) + S.listing("active", self.LISTING))
                run = self.play(steps, "get", "f.bin", self.cpath(folder), options=["--answer", answer])
                self.assertOk(run)
                self.assertEqual(len(self.dialogs(run)), 1, run.describe())
                self.assertFalse([c for c in run.commands if c.startswith(("REST 4", "RETR"))])
                self.assertEqual((self.local(folder) / "f.bin").read_bytes(), b"0123")

    def test_accepted_rest_appends_in_passive_mode(self):
        # The data connection goes to the port of the PASV reply, after REST.
        folder = "rest-ok"
        self.local(folder).mkdir()
        (self.local(folder) / "f.bin").write_bytes(b"0123")
        steps = (S.login() + S.listing("passive", self.LISTING) + S.listing("passive", self.LISTING)
                 + [("TYPE I", b"200 Type set to I.\r\n"), ("PASV", S.Pasv()),
                    ("REST 4", b"350 Restarting at 4.\r\n"),
                    (re.escape("RETR /home/u/f.bin"),
                     [b"150 Opening.\r\n", S.Data(b"456789"), S.CLOSE_DATA, b"226 Done.\r\n"])])
        run = self.play(steps, "get", "f.bin", self.cpath(folder),
                        options=["--passive", "--answer", "resume"])
        self.assertOk(run)
        self.assertEqual((self.local(folder) / "f.bin").read_bytes(), b"0123456789")

    def test_announced_size_shows_a_percentage_in_both_modes(self):
        # The size in the reply to RETR gives the percentage, also in active
        # mode, where the server connects only after that reply, and also
        # when the first data comes before that reply is handled. The run
        # stops at the first percentage shown; a run that never shows one
        # takes the whole file and leaves the ABOR step unplayed.
        announce = b"150 Opening BINARY mode data connection for f.bin (200000 bytes).\r\n"
        cases = [(mode, False) for mode in MODES] + [("passive", True)]
        for mode, data_first in cases:
            with self.subTest(mode=mode, data_first=data_first):
                folder = "percent-%s-%d" % (mode, data_first)
                self.local(folder).mkdir()
                data_cmd = ("PASV", S.Pasv()) if mode == "passive" else \
                    (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n")
                transfer = [announce, S.Dribble(b"x" * 100, 2000), S.CLOSE_DATA, b"226 Done.\r\n"]
                if data_first:
                    transfer = [S.Data(b"y" * 1000)] + transfer
                steps = (S.login() + S.listing(mode, self.LISTING) + S.listing(mode, self.LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_cmd,
                            (re.escape("RETR /home/u/f.bin"), transfer),
                            ("ABOR", b"225 No transfer to abort.\r\n")])
                run = self.play(steps, "get", "f.bin", self.cpath(folder),
                                options=pd.mode_options(mode) + ["--stop-at", "Bytes) ("])
                self.assertEqual(run.status, 1, run.describe())
                self.assertIn("stopped", run.err, run.describe())
                self.assertEqual(run.messages, [], run.describe())

    def test_announced_sizes_never_lose_the_data(self):
        # (reply to RETR, final reply first): whatever size the server
        # announces, the bytes that come are the file, in either order of
        # the final reply and the end of the data.
        rows = [
            (b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n", False),
            (b"150 Opening BINARY mode data connection for f.bin (10 bytes).\r\n", True),
            (b"125 Data connection already open; transfer starting.\r\n", True),
            (b"150 Opening data connection for f.bin (18446744073709551615 bytes).\r\n", False),
            (b"150 Opening data connection for f.bin (3 bytes).\r\n", False),
        ]
        for mode in MODES:
            for n, (first, final_first) in enumerate(rows):
                with self.subTest(mode=mode, reply=first, final_first=final_first):
                    folder = "sizes-%s-%d" % (mode, n)
                    self.local(folder).mkdir()
                    data_cmd = ("PASV", S.Pasv()) if mode == "passive" else \
                        (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n")
                    done = b"226 Done.\r\n"
                    transfer = ([S.OPEN_DATA, first, S.Data(b"0123456789"), done, S.CLOSE_DATA]
                                if final_first else
                                [first, S.Data(b"0123456789"), S.CLOSE_DATA, done])
                    steps = (S.login() + S.listing(mode, self.LISTING)
                             + S.listing(mode, self.LISTING)
                             + [("TYPE I", b"200 Type set to I.\r\n"), data_cmd,
                                (re.escape("RETR /home/u/f.bin"), transfer)])
                    run = self.play(steps, "get", "f.bin", self.cpath(folder),
                                    options=pd.mode_options(mode))
                    self.assertOk(run)
                    self.assertEqual((self.local(folder) / "f.bin").read_bytes(), b"0123456789")

    def test_upload_is_sent_once_whichever_comes_first(self):
        # (mode, reply to STOR, the server connects before that reply): an
        # active server may connect before it answers STOR or after; the
        # file goes out exactly once either way, and with 125 as with 150.
        rows = [("active", b"150 Ok to send data.\r\n", True),
                ("active", b"150 Ok to send data.\r\n", False),
                ("active", b"125 Data connection already open.\r\n", True),
                ("active", b"125 Data connection ready.\r\n", False),
                ("passive", b"150 Ok to send data.\r\n", False),
                ("passive", b"125 Data connection already open.\r\n", False)]
        payload = os.urandom(300001)
        for n, (mode, first, connect_first) in enumerate(rows):
            with self.subTest(mode=mode, reply=first, connect_first=connect_first):
                folder = "up-order-%d" % n
                self.local(folder).mkdir()
                (self.local(folder) / "f.bin").write_bytes(payload)
                data_cmd = ("PASV", S.Pasv()) if mode == "passive" else \
                    (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n")
                received = Receive()
                transfer = [first, received, b"226 Transfer complete.\r\n"]
                if connect_first:
                    transfer.insert(0, S.OPEN_DATA)
                steps = (S.login() + S.listing(mode, self.LISTING)
                         + [("TYPE I", b"200 Type set to I.\r\n"), data_cmd,
                            (re.escape("STOR /home/u/f.bin"), transfer)])
                with mock.patch.object(S, "_Session", _ReceivingSession):
                    run = self.play(steps, "put", self.cpath(folder + "/f.bin"), "",
                                    options=pd.mode_options(mode))
                self.assertOk(run)
                self.assertEqual(len(received.data), len(payload), run.describe())
                self.assertTrue(received.data == payload)

    def test_refused_dele_fails_the_move_and_keeps_the_download(self):
        folder = "dele"
        self.local(folder).mkdir()
        steps = (S.login() + S.listing("active", self.LISTING) + S.listing("active", self.LISTING)
                 + [("TYPE I", b"200 Type set to I.\r\n"),
                    (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT ok.\r\n"),
                    (re.escape("RETR /home/u/f.bin"),
                     [b"150 Opening.\r\n", S.Data(b"0123456789"), S.CLOSE_DATA, b"226 Done.\r\n"]),
                    (re.escape("DELE /home/u/f.bin"), b"550 Permission denied.\r\n")])
        run = self.play(steps, "--move", "get", "f.bin", self.cpath(folder))
        self.assertEqual(run.status, 1, run.describe())
        self.assertEqual([m.splitlines()[0] for m in run.messages], ["Failed to move"])
        self.assertEqual((self.local(folder) / "f.bin").read_bytes(), b"0123456789")


@pd.require_probe
class LargeFileTransferTest(TransferCase):
    """A sparse file of 4.5 GB downloaded on the loopback: sizes, offsets and
    counts past 32 bits."""

    SIZE = 4 * 1024 ** 3 + 512 * 1024 ** 2
    MARKS = {0: b"start", 2 ** 32 - 3: b"across-4GiB", 4 * 1024 ** 3 + 100 * 1024 ** 2: b"past",
             SIZE - 3: b"end"}

    def test_sparse_download_of_4_5_gb(self):
        server = make_server("vsftpd", "anonymous")
        server.start()
        self.addCleanup(server.stop)
        t = server.targets()["anonymous"]
        free_remote = shutil.disk_usage(t.disk()).free
        free_local = shutil.disk_usage(self.drive).free
        if free_local < self.SIZE + 2 * 1024 ** 3:
            self.skipTest("needs %d bytes free for the downloaded copy, has %d" % (self.SIZE, free_local))
        self.assertGreater(free_remote, 0)
        src = t.disk("sparse.bin")
        with open(src, "wb") as f:
            f.truncate(self.SIZE)
            for offset, mark in self.MARKS.items():
                f.seek(offset)
                f.write(mark[:self.SIZE - offset])
        self.local("big").mkdir()
        run = pd.run_probe("--log", t.url(), "get", "sparse.bin", self.cpath("big"),
                           env={"BRISENDAL_DRIVES": "C=%s" % self.drive}, timeout=600)
        self.assertEqual(run.status, 0, run.describe())
        got = self.local("big") / "sparse.bin"
        self.assertEqual(got.stat().st_size, self.SIZE)
        with open(got, "rb") as f:
            for offset, mark in self.MARKS.items():
                f.seek(offset)
                self.assertEqual(f.read(len(mark)), mark[:self.SIZE - offset], offset)
            # A stretch between the marks holds the zeros of the hole.
            f.seek(3 * 1024 ** 3)
            self.assertEqual(f.read(1 << 20), bytes(1 << 20))
        got.unlink()


if __name__ == "__main__":
    unittest.main()
