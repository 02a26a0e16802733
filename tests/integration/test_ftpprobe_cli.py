"""ftpprobe's own command line: usage, refusals before any connection, and
the parts of its behaviour that belong to the tool rather than the engine
(address decoding, masking, exit statuses, the file-or-folder decision of
rm, commands after a failure). The engine's scenarios are in
test_real_servers.py and test_scripted_server.py."""
import os
import socket
import unittest

from probe_driver import require_probe, run_probe

import ftpservers


class SecretServer(ftpservers.PyftpdlibServer):
    """pyftpdlib whose user has a password full of URL delimiters."""
    PASSWORD = "p@ss:w%rd/ x"


def closed_port():
    """A loopback port with nothing listening on it."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@require_probe
class UsageTests(unittest.TestCase):

    def test_help_documents_the_interface(self):
        for argv in (["--help"], ["-h"], ["ftp://127.0.0.1", "--help"]):
            with self.subTest(argv=argv):
                run = run_probe(*argv)
                self.assertEqual(run.status, 0, run.describe())
                self.assertEqual(run.err, "")
                for needle in ('"> " command', '"< " reply', '"* " text', "STATUS n: text",
                               "MESSAGE: text", "anonymous", "ftpprobe parse TYPE FILE",
                               "--passive", "--firewall N", "--proxy-user", "--answer",
                               "BRISENDAL_DRIVES", "symbolic", "ls [PATH]", "mkdir PATH",
                               "ensure PATH", "rm PATH...", "rename PATH NEWNAME"):
                    self.assertIn(needle, run.out)

    # (arguments, a piece of the message on stderr)
    BAD_USAGE = [
        ([], "no arguments"),
        (["ls"], "ftp://"),
        (["http://127.0.0.1/"], "ftp://"),
        (["ftp://"], "no host"),
        (["ftp://:21"], "no host"),
        (["ftp://127.0.0.1:0"], "port"),
        (["ftp://127.0.0.1:65536"], "port"),
        (["ftp://127.0.0.1:21x"], "port"),
        (["ftp://127.0.0.1:"], "port"),
        (["ftp://127.0.0.1:000021"], "port"),
        (["ftp://127.0.0.1:21:22"], "port"),
        (["ftp://[::1"], "["),
        (["ftp://us%zzer:pw@127.0.0.1"], "user name"),
        (["ftp://user:pw%4@127.0.0.1"], "password"),
        (["ftp://127.0.0.1/a%g0"], "folder"),
        (["ftp://bob@127.0.0.1"], "needs a password"),
        (["ftp://bob:@127.0.0.1"], "needs a password"),
        (["ftp://@127.0.0.1"], "empty user"),
        (["--frob", "ftp://127.0.0.1"], "unknown option --frob"),
        (["ftp://127.0.0.1", "frob"], "unknown command"),
        (["--log=1", "ftp://127.0.0.1"], "takes no value"),
        (["ftp://127.0.0.1", "--timeout"], "needs a value"),
        (["--timeout", "0", "ftp://127.0.0.1"], "--timeout"),
        (["--answer", "maybe", "ftp://127.0.0.1"], "--answer"),
        (["--firewall", "6", "ftp://127.0.0.1"], "--firewall"),
        (["--firewall", "2", "ftp://127.0.0.1"], "needs --proxy"),
        (["--proxy", "127.0.0.1:2121", "ftp://127.0.0.1"], "only with --firewall"),
        (["--passive", "--firewall", "1", "--proxy", "127.0.0.1", "ftp://127.0.0.1"],
         "cannot be combined"),
        (["--firewall", "1", "--proxy", "127.0.0.1:99999", "ftp://127.0.0.1"], "--proxy"),
        (["--stop-at", "", "ftp://127.0.0.1"], "--stop-at"),
        (["ftp://127.0.0.1", "ftp://127.0.0.2"], "unknown command"),
        (["ftp://127.0.0.1", "ls", "a", "b"], "usage: ls"),
        (["ftp://127.0.0.1", "mkdir"], "usage: mkdir PATH"),
        (["ftp://127.0.0.1", "mkdir", ""], "needs a path"),
        (["ftp://127.0.0.1", "ensure", "/"], "relative"),
        (["ftp://127.0.0.1", "ls", "/etc"], "relative"),
        (["ftp://127.0.0.1", "rm"], "usage: rm"),
        (["ftp://127.0.0.1", "rm", "a", "--", "rm", "/"], "relative"),
        (["ftp://127.0.0.1", "rm", "a/../b"], "segment"),
        (["ftp://127.0.0.1", "rm", "a//b"], "segment"),
        (["ftp://127.0.0.1", "rm", "./a"], "segment"),
        (["ftp://127.0.0.1", "rename", "a"], "usage: rename"),
        (["ftp://127.0.0.1", "rename", "a", ""], "NEWNAME"),
        (["ftp://127.0.0.1", "rename", "a", "b/c"], "NEWNAME"),
        (["ftp://127.0.0.1", "ls", "--", "frob"], "unknown command"),
        # Local paths of transfers follow the rule of ftpprobe local.
        (["ftp://127.0.0.1", "get", "a", "c:/x/../y"], 'no ".", ".."'),
        (["ftp://127.0.0.1", "put", "c:x", "b/"], "not a drive-letter path"),
    ]

    def test_bad_usage_exits_2_before_connecting(self):
        # Nothing listens on this port: a run that tried to connect would
        # report a connect failure (status 1) instead of a usage error.
        port = closed_port()
        for argv, needle in self.BAD_USAGE:
            argv = [a.replace("127.0.0.1", "127.0.0.1:%d" % port, 1)
                    if a.startswith("ftp://127.0.0.1") and not a.startswith("ftp://127.0.0.1:")
                    else a for a in argv]
            with self.subTest(argv=argv):
                run = run_probe(*argv)
                self.assertEqual(run.status, 2, run.describe())
                self.assertEqual(run.out, "", run.describe())
                self.assertIn(needle, run.err, run.describe())
                self.assertIn("ftpprobe --help", run.err)

    def test_a_password_is_never_echoed(self):
        for argv in (["ftp://bob:Sekr1tPw@127.0.0.1:99999", "ls"],
                     ["ftp://bob:Sekr1tPw@127.0.0.1", "frob"],
                     ["ftp://bob:Sekr1tPw%zz@127.0.0.1", "ls"]):
            with self.subTest(argv=argv):
                run = run_probe(*argv)
                self.assertEqual(run.status, 2, run.describe())
                self.assertNotIn("Sekr1tPw", run.out + run.err)

    def test_connect_failure_skips_the_commands(self):
        run = run_probe("ftp://127.0.0.1:%d" % closed_port(), "mkdir", "a", "--", "ls")
        self.assertEqual(run.status, 1, run.describe())
        self.assertIn("could not connect", run.err)
        self.assertIn("no command was run", run.err)
        self.assertEqual(run.entries, [])


@require_probe
class SessionTests(unittest.TestCase):
    """The tool's side of a session, against pyftpdlib."""

    def setUp(self):
        self.server = SecretServer()
        self.server.start()
        self.addCleanup(self.server.stop)
        self.user = self.server.targets()["user"]

    def test_credentials_and_folder_are_decoded_and_the_password_masked(self):
        self.user.make_dir("my dir")
        self.user.make_file("my dir/inside.txt", b"abc")
        run = run_probe("--log", self.user.url(initial="my dir"), "ls")
        self.assertEqual(run.status, 0, run.describe())
        self.assertIn("USER user", run.commands)
        self.assertIn("PASS " + "X" * len(SecretServer.PASSWORD), run.commands)
        self.assertIn("CWD " + self.user.remote("my dir"), run.commands)
        self.assertEqual(run.names(), [("F", "inside.txt")])
        self.assertNotIn(SecretServer.PASSWORD, run.out + run.err)

    def test_anonymous_logs_in_with_the_email_address(self):
        for url in ("ftp://127.0.0.1:%d" % self.server.port,
                    "ftp://anonymous@127.0.0.1:%d/" % self.server.port):
            with self.subTest(url=url):
                run = run_probe("--log", url)
                self.assertEqual(run.status, 0, run.describe())
                self.assertIn("USER anonymous", run.commands)
                self.assertIn("PASS " + "X" * len("guest@example.com"), run.commands)
                self.assertNotIn("CWD", " ".join(run.commands))

    def test_a_failed_command_does_not_stop_the_next_ones(self):
        self.user.make_dir("there")
        run = run_probe(self.user.url(), "mkdir", "there", "--", "mkdir", "new", "--", "ls")
        self.assertEqual(run.status, 1, run.describe())
        self.assertTrue(any(m.startswith("Failed to create") for m in run.messages),
                        run.describe())
        self.assertTrue(self.user.is_dir("new"))
        self.assertLessEqual({("D", "new"), ("D", "there")}, set(run.names()), run.describe())

    def test_several_requests_succeed_with_status_0(self):
        run = run_probe("--status", self.user.url(), "ensure", "a/b/c", "--",
                        "rename", "a/b/c/", "d", "--", "ls", "a/b")
        self.assertEqual(run.status, 0, run.describe())
        self.assertEqual(run.names(), [("D", "d")])
        self.assertTrue(self.user.is_dir("a/b/d"))
        slot1 = run.status_texts(1)
        self.assertTrue(slot1, run.describe())
        self.assertTrue(all(t == "Ready" or t.startswith("127.0.0.1 : ") for t in slot1), slot1)
        self.assertEqual(run.status_texts(2), [])

    @unittest.skipUnless(hasattr(os, "symlink"), "needs symbolic links")
    def test_rm_tells_files_folders_and_links_apart(self):
        self.user.make_dir("tree/sub")
        self.user.make_file("tree/sub/deep.txt", b"1")
        self.user.make_file("tree/top.txt", b"2")
        self.user.make_file("plain.txt", b"3")
        self.user.make_dir("keep")
        self.user.make_file("keep/precious.txt", b"4")
        os.symlink("keep", self.user.disk("link"))
        run = run_probe("--log", self.user.url(), "rm", "tree", "plain.txt", "link")
        self.assertEqual(run.status, 0, run.describe())
        remote = self.user.remote
        self.assertIn("DELE " + remote("plain.txt"), run.commands)
        self.assertIn("DELE " + remote("link"), run.commands)
        self.assertIn("RMD " + remote("tree"), run.commands)
        self.assertNotIn("RMD " + remote("link"), run.commands)
        for gone in ("tree", "plain.txt"):
            self.assertFalse(self.user.exists(gone), gone)
        self.assertFalse(os.path.lexists(self.user.disk("link")))
        self.assertTrue(self.user.exists("keep/precious.txt"))

    def test_rm_of_an_unlistable_parent_deletes_nothing(self):
        self.user.make_file("file.txt", b"x")
        run = run_probe(self.user.url(), "rm", "file.txt", "missing/x")
        self.assertEqual(run.status, 1, run.describe())
        self.assertIn("nothing deleted", run.err)
        self.assertTrue(self.user.exists("file.txt"))


if __name__ == "__main__":
    unittest.main()
