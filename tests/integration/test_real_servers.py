"""ftpprobe against real servers: pyftpdlib and vsftpd (and the server of
BRISENDAL_TEST_FTP when it is set), each in active and passive mode.

Every test method runs its scenario for each (server, mode) row as a
subTest, on a freshly started server with a temporary root of its own, and
checks what ftpprobe prints, the commands its log shows (in order) and the
files on the server's disk.
"""
import os
import unittest

import probe_driver as pd
from ftpservers import LOGINS, make_server, server_kinds

MODES = ("active", "passive")
ROWS = [(kind, mode) for kind in server_kinds() for mode in MODES]


@pd.require_probe
class RealServerTest(unittest.TestCase):

    def for_each(self, scenario, logins=("user", "anonymous"), need_disk=False,
                 need_symlinks=False, rate=0):
        """Runs scenario(target, mode) for every row and login, on servers
        whose data connections carry at most rate bytes/s (0: no limit)."""
        ran = 0
        for kind, mode in ROWS:
            for login in LOGINS[kind]:
                if login not in logins:
                    continue
                server = make_server(kind, login, rate)
                if (need_symlinks and not server.supports_symlinks) or \
                        (need_disk and kind == "external"):
                    continue
                with self.subTest(server=kind, mode=mode, login=login):
                    server.start()          # a fresh root for every row
                    self.addCleanup(server.stop)
                    try:
                        scenario(server.targets()[login], mode)
                        ran += 1
                    finally:
                        server.stop()
        self.assertGreater(ran, 0, "no server row could run this scenario")

    def probe(self, target, mode, *command, initial=None, log=True, options=()):
        options = pd.mode_options(mode) + (["--log"] if log else []) + list(options)
        return pd.run_probe(*options, target.url(initial), *command)

    def assertOk(self, run):
        self.assertEqual(run.status, 0, run.describe())

    def assertFailed(self, run):
        self.assertNotEqual(run.status, 0, run.describe())

    def host(self, target):
        return target.server.host

    # Login and explore.

    def test_login_and_explore_login_folder(self):
        def scenario(t, mode):
            t.make_file(t.join(t.work, "a.txt"), b"hello")
            t.make_file(t.join(t.work, "b c.txt"), b"abc")
            t.make_dir(t.join(t.work, "sub"))
            run = self.probe(t, mode, "ls", initial=t.work or None)
            self.assertOk(run)

            files = [e for e in run.entries if e[0] == "F"]
            folders = [e for e in run.entries if e[0] == "D"]
            self.assertEqual(sorted((e[1], e[2]) for e in files), [("a.txt", 5), ("b c.txt", 3)],
                             run.describe())
            self.assertEqual([e[1] for e in folders], ["sub"], run.describe())
            self.assertEqual(run.entries, files + folders, "files come before folders")

            cmds = run.commands
            if t.anonymous:
                self.assertRegex(cmds[0], r"^USER (anonymous|ftp)$")
            else:
                self.assertEqual(cmds[0], "USER " + t.user)
            # PASS follows a 331 only (vsftpd lets anonymous in at USER), and
            # the password never reaches the log in clear.
            at = 1
            if run.reply_to(cmds[0]).startswith("331"):
                self.assertRegex(cmds[1], r"^PASS X+$", run.describe())
                if t.password:
                    self.assertEqual(cmds[1], "PASS " + "X" * len(t.password))
                at = 2
            else:
                self.assertRegex(run.reply_to(cmds[0]), r"^230")
            # REST 0 follows only a REST 100 the server accepted (pyftpdlib
            # refuses REST in ASCII mode).
            resumes = run.reply_to("REST 100").startswith("350")
            # FEAT follows the login (OPTS UTF8 ON where UTF8 is listed), and
            # a server that lists MLST has its folders listed with MLSD.
            expected = run.feature_commands() + ([] if not t.work else ["CWD " + t.remote(t.work)]) + \
                ["REST 100"] + (["REST 0"] if resumes else []) + \
                ["SYST", "PWD", "TYPE A", "PASV" if mode == "passive" else "PORT", run.listing_command()]
            got = [c.split(" ")[0] if c.startswith("PORT ") else c for c in cmds[at:at + len(expected)]]
            self.assertEqual(got, expected, run.describe())
            if mode == "passive":
                self.assertFalse([c for c in cmds if c.startswith("PORT")])
            else:
                self.assertFalse([c for c in cmds if c == "PASV"])
                self.assertRegex(next(c for c in cmds if c.startswith("PORT")),
                                 r"^PORT 127,0,0,1,\d+,\d+$")
            # Listing the working folder again needs no CWD.
            self.assertNotIn("CWD", [c.split(" ")[0] for c in cmds[at + len(expected):]])
        self.for_each(scenario)

    def test_initial_folder_accepted_and_refused(self):
        def scenario(t, mode):
            t.make_dir(t.join(t.work, "start", "inner"))
            t.make_file(t.join(t.work, "start", "in.txt"), b"1234")
            t.make_file(t.join(t.work, "top.txt"), b"1")

            accepted = self.probe(t, mode, "ls", initial=t.join(t.work, "start"))
            self.assertOk(accepted)
            self.assertEqual(sorted(accepted.names()), [("D", "inner"), ("F", "in.txt")])
            self.assertIn("CWD " + t.remote(t.join(t.work, "start")), accepted.commands)
            self.assertEqual(accepted.messages, [])

            refused = self.probe(t, mode, "ls", t.work, initial=t.join(t.work, "no-such-folder"))
            self.assertOk(refused)
            self.assertEqual(len(refused.messages), 1, refused.describe())
            lines = refused.messages[0].splitlines()
            self.assertEqual(lines[0], "Failed to change initial remote folder!")
            self.assertRegex(lines[1], r"^5\d\d", "the first reply line follows")
            # The session went on in the server's own login folder.
            self.assertIn(("F", "top.txt"), refused.names(), refused.describe())
            self.assertIn(("D", "start"), refused.names())
        self.for_each(scenario)

    def test_explore_subfolders(self):
        def scenario(t, mode):
            w = t.work
            t.make_file(t.join(w, "sub", "one.txt"), b"1")
            t.make_file(t.join(w, "sub", "deep", "two.txt"), b"22")
            t.make_dir(t.join(w, "sub", "deep", "deeper"))
            t.make_dir(t.join(w, "sub", "with space"))
            run = self.probe(t, mode, "ls", t.join(w, "sub"), "--", "ls", t.join(w, "sub", "deep"),
                             "--", "ls", t.join(w, "sub", "deep"))
            self.assertOk(run)
            groups = [[("D", "deep"), ("D", "with space"), ("F", "one.txt")],
                      [("D", "deeper"), ("F", "two.txt")],
                      [("D", "deeper"), ("F", "two.txt")]]
            names = run.names()
            at = 0
            for group in groups:
                self.assertEqual(sorted(names[at:at + len(group)]), group, run.describe())
                at += len(group)
            self.assertEqual(at, len(names))
            self.assertIn(("F", "two.txt", 2), [e[:3] for e in run.entries])
            cwds = [c for c in run.commands if c.startswith("CWD ")]
            # The second listing of sub/deep is already the working folder.
            self.assertEqual(cwds, ["CWD " + t.remote(t.join(w, "sub")),
                                    "CWD " + t.remote(t.join(w, "sub", "deep"))], run.describe())
        self.for_each(scenario)

    def test_symbolic_links(self):
        def scenario(t, mode):
            root = t.disk(t.work)
            (root / "sub").mkdir()
            (root / "sub" / "x.txt").write_bytes(b"xx")
            (root / "plain.txt").write_bytes(b"p")
            (root / "tosub").symlink_to("sub")                 # target without "/"
            (root / "tofile").symlink_to("sub/x.txt")          # target with "/"
            (root / "sub" / "sibling").symlink_to("x.txt")
            # LIST shows the links (with MLSD off where the server offers it).
            run = self.probe(t, mode, "ls", "--", "ls", "sub", "--", "ls", "tosub",
                             initial=t.work or None, options=["--no-mlsd"])
            self.assertOk(run)
            self.assertNotIn("MLSD", run.commands)
            # Three listings, in order: the login folder, sub, and sub again
            # through the link. A link is a folder; a bare target is made
            # absolute from the login folder and the working folder, one
            # with a "/" stays as listed.
            expected = [
                [("F", "plain.txt", ""), ("D", "sub", ""), ("D", "tofile", "sub/x.txt"),
                 ("D", "tosub", t.remote("sub", t.work))],
                [("F", "x.txt", ""), ("D", "sibling", t.remote("sub/x.txt", t.work))],
                [("F", "x.txt", ""), ("D", "sibling", t.remote("tosub/x.txt", t.work))],
            ]
            got = [(e[0], e[1], e[4]) for e in run.entries]
            at = 0
            for group in expected:
                self.assertEqual(sorted(got[at:at + len(group)]), sorted(group), run.describe())
                at += len(group)
            self.assertEqual(at, len(got))
            # pyftpdlib's MLSD shows a link as what it points to (RFC 3659
            # allows that): the shown listing follows it, with the target's
            # kind and size.
            run = self.probe(t, mode, "ls", initial=t.work or None)
            self.assertOk(run)
            if run.listing_command() == "MLSD":
                got = sorted((e[0], e[1], e[2], e[4]) for e in run.entries)
                self.assertEqual(got, [("D", "sub", 0, ""), ("D", "tosub", 0, ""), ("F", "plain.txt", 1, ""),
                                       ("F", "tofile", 2, "")], run.describe())
        self.for_each(scenario, logins=("user", "anonymous"), need_disk=True, need_symlinks=True)

    # Folder creation.

    def test_mkdir(self):
        def scenario(t, mode):
            new = t.join(t.work, "made")
            run = self.probe(t, mode, "mkdir", new)
            self.assertOk(run)
            self.assertTrue(t.is_dir(new))
            self.assertIn("MKD " + t.remote(new), run.commands)

            again = self.probe(t, mode, "mkdir", new)
            self.assertFailed(again)
            self.assertEqual(len(again.messages), 1, again.describe())
            lines = again.messages[0].splitlines()
            self.assertEqual(lines[:2], ["Failed to create folder", "%s : %s" % (self.host(t), new)])
            self.assertRegex(lines[-1], r"^5\d\d")
        self.for_each(scenario)

    def test_ensure_chains(self):
        # (existing folders below the case folder, commands from the first MKD on)
        cases = [
            ("nothing exists", [], ["MKD a/b/c", "CWD a/b/c", "MKD a", "MKD a/b", "MKD a/b/c"]),
            ("a exists", ["a"], ["MKD a/b/c", "CWD a/b/c", "MKD a", "CWD a", "MKD a/b", "MKD a/b/c"]),
            ("all exist", ["a/b/c"], ["MKD a/b/c", "CWD a/b/c"]),
        ]

        def scenario(t, mode):
            for number, (label, existing, expected) in enumerate(cases):
                with self.subTest(case=label):
                    base = t.join(t.work, "ensure%d" % number)
                    t.make_dir(base)
                    for folder in existing:
                        t.make_dir(t.join(base, folder))
                    run = self.probe(t, mode, "ensure", "a/b/c", initial=base)
                    self.assertOk(run)
                    self.assertTrue(t.is_dir(t.join(base, "a/b/c")))
                    folder_cmds = [c for c in run.commands if c.split(" ")[0] in ("MKD", "CWD")]
                    folder_cmds = pd.after(folder_cmds, "MKD " + t.remote("a/b/c", base))
                    want = ["%s %s" % (c.split(" ")[0], t.remote(c.split(" ")[1], base)) for c in expected]
                    self.assertEqual(folder_cmds, want, run.describe())
        self.for_each(scenario)

    # Delete and rename.

    def test_delete_file_and_folder_tree(self):
        def scenario(t, mode):
            w = t.work
            t.make_file(t.join(w, "gone.txt"), b"x")
            t.make_file(t.join(w, "F", "f1.txt"), b"1")
            t.make_file(t.join(w, "F", "S", "f2.txt"), b"2")
            t.make_file(t.join(w, "keep.txt"), b"k")

            run = self.probe(t, mode, "rm", t.join(w, "gone.txt"))
            self.assertOk(run)
            self.assertFalse(t.exists(t.join(w, "gone.txt")))
            self.assertIn("DELE " + t.remote(t.join(w, "gone.txt")), run.commands)

            run = self.probe(t, mode, "rm", t.join(w, "F"))
            self.assertOk(run)
            self.assertFalse(t.exists(t.join(w, "F")))
            self.assertTrue(t.exists(t.join(w, "keep.txt")))
            r = lambda rel: t.remote(t.join(w, rel))
            expected = ["CWD " + r("F"), "LIST", "DELE " + r("F/f1.txt"),
                        "CWD " + r("F/S"), "LIST", "DELE " + r("F/S/f2.txt"),
                        "CDUP", "RMD " + r("F/S"), "CDUP", "RMD " + r("F")]
            got = pd.after(pd.without_data_setup(run.commands), "CWD " + r("F"))
            self.assertEqual(got, expected, run.describe())
        self.for_each(scenario)

    def test_delete_several_items_in_one_request(self):
        def scenario(t, mode):
            w = t.work
            t.make_file(t.join(w, "one.txt"), b"1")
            t.make_file(t.join(w, "G", "inner.txt"), b"2")
            t.make_dir(t.join(w, "G", "empty"))
            run = self.probe(t, mode, "rm", t.join(w, "one.txt"), t.join(w, "G"))
            self.assertOk(run)
            for rel in ("one.txt", "G"):
                self.assertFalse(t.exists(t.join(w, rel)), rel)
        self.for_each(scenario)

    def test_rename_file_and_folder(self):
        def scenario(t, mode):
            w = t.work
            t.make_file(t.join(w, "old.txt"), b"old")
            t.make_file(t.join(w, "D", "in.txt"), b"in")
            t.make_file(t.join(w, "D", "x.txt"), b"x")
            run = self.probe(t, mode, "rename", t.join(w, "old.txt"), "new.txt",
                             "--", "rename", t.join(w, "D"), "E",
                             "--", "rename", t.join(w, "E", "x.txt"), "y.txt")
            self.assertOk(run)
            for rel, present in (("old.txt", False), ("new.txt", True), ("D", False),
                                 ("E/in.txt", True), ("E/x.txt", False), ("E/y.txt", True)):
                self.assertEqual(t.exists(t.join(w, rel)), present, rel)
            renames = [c for c in run.commands if c.split(" ")[0] in ("RNFR", "RNTO")]
            r = lambda rel: t.remote(t.join(w, rel))
            self.assertEqual(renames, ["RNFR " + r("old.txt"), "RNTO " + r("new.txt"),
                                       "RNFR " + r("D"), "RNTO " + r("E"),
                                       "RNFR " + r("E/x.txt"), "RNTO " + r("E/y.txt")])

            missing = self.probe(t, mode, "rename", t.join(w, "nope.txt"), "z.txt")
            self.assertFailed(missing)
            self.assertEqual(len(missing.messages), 1, missing.describe())
            lines = missing.messages[0].splitlines()
            host = self.host(t)
            self.assertEqual(lines[:3], ["Failed to rename",
                                         "from %s : %s" % (host, t.join(w, "nope.txt")),
                                         "to %s : %s" % (host, t.join(w, "z.txt"))])
            self.assertRegex(lines[-1], r"^5\d\d")
            self.assertFalse(t.exists(t.join(w, "z.txt")))
        self.for_each(scenario)

    def test_renaming_the_working_folder_is_followed_by_a_change_of_folder(self):
        # After the session's own working folder was renamed, a new folder
        # under the old name must be entered again before it is listed;
        # servers that keep the working folder by inode (vsftpd) would
        # otherwise list the renamed folder's content.
        def scenario(t, mode):
            w = t.work
            t.make_file(t.join(w, "A", "inside.txt"), b"x")
            run = self.probe(t, mode, "ls", t.join(w, "A"),
                             "--", "rename", t.join(w, "A"), "B",
                             "--", "mkdir", t.join(w, "A"),
                             "--", "ls", t.join(w, "A"))
            self.assertOk(run)
            self.assertEqual(run.commands.count("CWD " + t.remote(t.join(w, "A"))), 2,
                             run.describe())
            self.assertTrue(t.exists(t.join(w, "B", "inside.txt")))
            self.assertEqual([n for _, n in run.names()].count("inside.txt"), 1, run.describe())
        self.for_each(scenario)

    # Stop.

    def test_stop_during_a_listing_and_by_disconnecting(self):
        """A stop while a large folder's listing arrives (once more than
        9999 bytes have come, which the status text shows in KBytes; the
        servers send at most 100 kB/s so the listing is still running):
        the request ends without a message, ABOR goes at most once, ftpprobe
        skips what follows, and the server serves the next session."""
        rows = [("stop", "--stop-at"), ("stop by disconnecting", "--disconnect-at")]

        def scenario(t, mode):
            big = t.disk(t.join(t.work, "big"))
            big.mkdir()
            for i in range(5000):
                os.close(os.open(big / ("entry-%05d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))
            t.make_file(t.join(t.work, "small", "s.txt"), b"s")
            for label, option in rows:
                with self.subTest(stop=label):
                    run = pd.run_probe("--log", *pd.mode_options(mode), option, "KBytes)",
                                       t.url(t.work or None), "ls", "big", "--", "ls", "small")
                    self.assertEqual(run.status, 1, run.describe())
                    self.assertIn("pressed", run.err, "the stop came while the listing ran")
                    self.assertEqual(run.messages, [], run.describe())
                    self.assertLessEqual(run.commands.count("ABOR"), 1)
                    self.assertNotIn("QUIT", run.commands)
                    self.assertNotIn(("F", "s.txt"), run.names(), "nothing runs after a stop")

                    again = self.probe(t, mode, "ls", "small", initial=t.work or None)
                    self.assertOk(again)
                    self.assertEqual(again.names(), [("F", "s.txt")])
        self.for_each(scenario, need_disk=True, rate=100000)


if __name__ == "__main__":
    unittest.main()
