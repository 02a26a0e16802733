"""ftpprobe against ProFTPD, a real server that lists symbolic links as
links in MLSD: "type=OS.unix=slink:TARGET" with FactsOptions UseSlink,
"type=OS.unix=symlink" without a target otherwise (pure-ftpd sends the
same two forms). A link is a folder with its target, as a LIST shows it:
opened (listed) it shows what it points to, a folder copy follows it as a
LIST link is followed, and a delete removes the link, never what it
points to. Every row runs on a fresh server with a temporary root.
"""
import os
import shutil
import tempfile
import unittest
from pathlib import Path

import probe_driver as pd
from ftpservers import ProftpdServer

MODES = ("active", "passive")
# (MLSD sends the targets, mode)
ROWS = [(slink, mode) for slink in (True, False) for mode in MODES]


def read_tree(root):
    """{relative path: bytes} of the files under root, and the set of its
    folders; links are followed only where they are real folders now."""
    files, folders = {}, set()
    root = Path(root)
    for dirpath, dirnames, filenames in os.walk(root):
        rel = Path(dirpath).relative_to(root)
        for d in dirnames:
            folders.add(str(rel / d))
        for f in filenames:
            files[str(rel / f)] = (Path(dirpath) / f).read_bytes()
    return files, folders


@pd.require_probe
@unittest.skipUnless(ProftpdServer.available() or "BRISENDAL_BUILD" in os.environ,
                     "ProFTPD is not unpacked (scripts/deps.sh)")
class MlsdLinkTest(unittest.TestCase):

    def setUp(self):
        self.drive = Path(tempfile.mkdtemp(prefix="brisendal-mlsd-links-"))
        self.addCleanup(shutil.rmtree, self.drive, True)

    def for_each(self, scenario, rows=ROWS):
        for slink, mode in rows:
            with self.subTest(slink=slink, mode=mode):
                server = ProftpdServer(slink=slink)
                server.start()
                self.addCleanup(server.stop)
                try:
                    self.make_root(server.root)
                    scenario(server, server.targets()["user"], mode)
                finally:
                    server.stop()

    @staticmethod
    def make_root(root):
        (root / "realdir" / "sub").mkdir(parents=True)
        (root / "realdir" / "f.txt").write_bytes(b"in realdir")
        (root / "realdir" / "sub" / "g.txt").write_bytes(b"deeper")
        (root / "file.txt").write_bytes(b"plain file")
        (root / "a b;c").mkdir()
        (root / "a b;c" / "h.txt").write_bytes(b"odd folder")
        (root / "tree").mkdir()
        (root / "tree" / "inner.txt").write_bytes(b"inner")
        os.symlink("realdir", root / "dirlink")
        os.symlink("file.txt", root / "filelink")
        os.symlink("a b;c", root / "odd; link")
        os.symlink("../realdir", root / "tree" / "tolink")

    def probe(self, t, mode, *command, options=()):
        return pd.run_probe(*pd.mode_options(mode), "--log", *options, t.url(), *command,
                            env={"BRISENDAL_DRIVES": "C=%s" % self.drive})

    def assertOk(self, run):
        self.assertEqual(run.status, 0, run.describe())
        self.assertEqual(run.messages, [], run.describe())

    def test_links_list_as_folders_with_their_targets_and_open_into_them(self):
        def scenario(server, t, mode):
            run = self.probe(t, mode, "ls", "--", "ls", "dirlink", "--", "ls", "odd; link")
            self.assertOk(run)
            self.assertEqual(run.listing_command(), "MLSD", run.describe())
            self.assertNotIn("LIST", run.commands)

            def target(name, points_to):
                # With the target sent, ProFTPD's resolved path; without,
                # the link's own path, which the server follows all the same.
                return t.remote(points_to if server.slink else name)
            got = [(e[0], e[1], e[4]) for e in run.entries]
            root_listing = [
                ("F", "file.txt", ""),
                ("D", "a b;c", ""), ("D", "dirlink", target("dirlink", "realdir")),
                ("D", "filelink", target("filelink", "file.txt")),
                ("D", "odd; link", target("odd; link", "a b;c")), ("D", "realdir", ""), ("D", "tree", ""),
            ]
            # The root, then what each link points to, listed through it.
            expected = [root_listing, [("F", "f.txt", ""), ("D", "sub", "")], [("F", "h.txt", "")]]
            at = 0
            for group in expected:
                self.assertEqual(sorted(got[at:at + len(group)]), sorted(group), run.describe())
                at += len(group)
            self.assertEqual(at, len(got), run.describe())
            # Through the link the session stands in the target.
            self.assertIn("CWD " + t.remote("dirlink"), run.commands)
        self.for_each(scenario)

    def test_a_link_copied_alone_takes_the_road_of_a_list_link(self):
        # get looks each name up in its parent's listing: MLSD now says what
        # LIST says, so both runs end alike. A link to a folder comes down
        # as that folder.
        def scenario(server, t, mode):
            outcomes = []
            for options in ([], ["--no-mlsd"]):
                for name in ("dirlink", "filelink"):
                    dest = "got-%s-%s-%s-%s" % (server.slink, mode, name, "list" if options else "mlsd")
                    (self.drive / dest).mkdir()
                    run = self.probe(t, mode, "get", name, "c:/" + dest, options=options)
                    self.assertEqual(run.listing_command(), "LIST" if options else "MLSD", run.describe())
                    outcomes.append((name, run.status,
                                     [m.splitlines()[0] for m in run.messages], read_tree(self.drive / dest)))
                    if name == "dirlink":
                        self.assertOk(run)
                        self.assertEqual(read_tree(self.drive / dest)[0],
                                         {"dirlink/f.txt": b"in realdir", "dirlink/sub/g.txt": b"deeper"},
                                         run.describe())
            self.assertEqual(outcomes[:2], outcomes[2:])
        self.for_each(scenario)

    def test_a_folder_copy_follows_a_link_to_a_folder_as_with_list(self):
        # A folder copy reads its folders with LIST (an MLSD listing of
        # another server may show a link as its target): the link inside
        # the tree comes down as the folder it points to.
        def scenario(server, t, mode):
            for options in ([], ["--no-mlsd"]):
                dest = "tree-%s-%s-%s" % (server.slink, mode, "list" if options else "mlsd")
                (self.drive / dest).mkdir()
                run = self.probe(t, mode, "get", "tree/", "c:/" + dest, options=options)
                self.assertOk(run)
                self.assertEqual(read_tree(self.drive / dest), (
                    {"tree/inner.txt": b"inner", "tree/tolink/f.txt": b"in realdir",
                     "tree/tolink/sub/g.txt": b"deeper"},
                    {"tree", "tree/tolink", "tree/tolink/sub"}), run.describe())
        self.for_each(scenario)

    def test_a_delete_removes_links_never_what_they_point_to(self):
        def scenario(server, t, mode):
            root = server.root
            # A tree holding a link, a link named alone, one named as a
            # folder ("/" at its end).
            run = self.probe(t, mode, "rm", "tree/", "dirlink", "odd; link/")
            self.assertOk(run)
            for gone in ("tree", "dirlink", "odd; link"):
                self.assertFalse(os.path.lexists(root / gone), run.describe())
            self.assertEqual(read_tree(root / "realdir")[0], {"f.txt": b"in realdir", "sub/g.txt": b"deeper"})
            self.assertEqual(read_tree(root / "a b;c")[0], {"h.txt": b"odd folder"})
            for link in ("tree/tolink", "dirlink", "odd; link"):
                self.assertIn("DELE " + t.remote(link), run.commands)
                self.assertNotIn("RMD " + t.remote(link), run.commands)
                self.assertNotIn("CWD " + t.remote(link), run.commands)
            self.assertFalse([c for c in run.commands if "realdir" in c or "a b;c" in c], run.describe())
        self.for_each(scenario)


if __name__ == "__main__":
    unittest.main()
