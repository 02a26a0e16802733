"""ftpprobe against what servers of today speak beyond RFC 959: IPv6 (EPSV,
EPRT) on ::1 with pyftpdlib and vsftpd, FEAT with OPTS UTF8 ON and MLSD,
and the scripted server for what real servers do not do on demand: a
refused PASV, FEAT or OPTS, a server that goes quiet (idle timeout).
Timeouts and keep-alive intervals are set to a second or two through the
connection settings, so that nothing waits long.
"""
import os
import re
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import probe_driver as pd
import scripted_ftpd as S
from ftpservers import HOST6, ipv6_loopback_works, make_server

IPV6_PROBLEM = ipv6_loopback_works()

UNIX_LISTING = (b"-rw-r--r--   1 ftp  ftp       5 Jan 12  2001 a.txt\r\n"
                b"drwxr-xr-x   2 ftp  ftp    4096 Mar  4  1999 pub\r\n")
UNIX_ENTRIES = [("F", "a.txt", 5, "2001-01-12 00:00:00", ""), ("D", "pub", 4096, "1999-03-04 00:00:00", "")]
EPSV = S.Pasv("229 Entering Extended Passive Mode (|||{port}|)\r\n")
FEAT_ALL = (b"211-Features:\r\n EPSV\r\n MDTM\r\n MLST type*;size*;modify*;\r\n SIZE\r\n UTF8\r\n"
            b"211 End\r\n")


def local_time(utc_seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(utc_seconds))


def data_steps(command, payload, first=b"150 Here it comes.\r\n", times=2):
    """TYPE A, PASV and the listing command with payload on the data
    connection: for the login folder at the connect, and again for "ls"."""
    return [("TYPE A", b"200 OK.\r\n"), ("PASV", S.Pasv()),
            (command, [first, S.Data(payload), S.CLOSE_DATA, b"226 Transfer complete.\r\n"])] * times


@pd.require_probe
class ScriptedTodayTest(unittest.TestCase):

    def play(self, steps, *command, options=(), server_timeout=20.0):
        """ftpprobe --log --passive against the transcript; "ls" (the login
        folder's listing, shown) unless another command is given."""
        command = command or ("ls",)
        server = S.ScriptedServer(steps, timeout=server_timeout)
        server.start()
        self.addCleanup(server.stop)
        try:
            run = pd.run_probe("--log", "--passive", *options,
                               "ftp://u:p@127.0.0.1:%d" % server.port, *command, timeout=60)
        finally:
            server.wait_done(5)
            server.stop()
        return run, server

    def test_refused_pasv_is_asked_again_as_epsv(self):
        rows = [
            ("500 and 502 refusals", [b"500 PASV not understood.\r\n", b"502 Not implemented.\r\n"], True),
            ("EPSV refused as well", [b"502 Not implemented.\r\n"], False),
        ]
        for label, refusals, epsv_works in rows:
            for refusal in refusals:
                with self.subTest(label, refusal=refusal):
                    steps = S.login() + [("TYPE A", b"200 OK.\r\n"), ("PASV", refusal)]
                    listing = ("LIST", [b"150 go\r\n", S.Data(UNIX_LISTING), S.CLOSE_DATA, b"226 Done.\r\n"])
                    if epsv_works:
                        # The second listing ("ls") asks for EPSV at once.
                        steps += [("EPSV", EPSV), listing, ("TYPE A", b"200 OK.\r\n"), ("EPSV", EPSV), listing]
                    else:
                        steps += [("EPSV", b"500 EPSV not understood.\r\n")]
                    run, server = self.play(steps)
                    self.assertEqual(server.errors, [], run.describe())
                    self.assertIn("The server refused PASV: asking for EPSV.", run.texts)
                    if epsv_works:
                        self.assertEqual(run.status, 0, run.describe())
                        self.assertEqual(run.entries, UNIX_ENTRIES)
                    else:
                        self.assertEqual(run.status, 1, run.describe())
                        self.assertEqual(run.entries, [])
                        self.assertEqual(run.commands.count("EPSV"), 1, "asked once, not in a loop")

    def test_features_choose_names_and_listings(self):
        mlsd = (b"type=file;size=5;modify=20010203040506; a.txt\r\n"
                b"type=dir;modify=19990304050607; pub\r\n"
                b"type=cdir;modify=19990304050607; .\r\n")
        mlsd_entries = [("F", "a.txt", 5, local_time(981173106), ""),
                        ("D", "pub", 0, local_time(920523967), "")]
        rows = [
            # label, FEAT reply, OPTS reply (None: not sent), options, listing command, entries, log text
            ("FEAT refused: RFC 959 alone", b"500 FEAT not understood.\r\n", None, [], "LIST", UNIX_ENTRIES, None),
            ("FEAT without features", b"211 No features.\r\n", None, [], "LIST", UNIX_ENTRIES, None),
            ("UTF8 and MLST, OPTS refused", FEAT_ALL, b"501 Invalid argument.\r\n", [], "MLSD", mlsd_entries,
             "The server refused OPTS UTF8 ON; it lists UTF8, so names are read as UTF-8."),
            ("UTF8 and MLST, OPTS taken", FEAT_ALL, b"200 Always in UTF8 mode.\r\n", [], "MLSD", mlsd_entries, None),
            ("MLSD switched off by the settings", FEAT_ALL, b"200 OK.\r\n", ["--no-mlsd"], "LIST", UNIX_ENTRIES,
             None),
            ("UTF8 only", b"211-Features:\r\n UTF8\r\n211 End\r\n", b"200 OK.\r\n", [], "LIST", UNIX_ENTRIES, None),
        ]
        for label, feat, opts, options, command, entries, text in rows:
            with self.subTest(label):
                steps = S.login()
                at = next(i for i, step in enumerate(steps) if step[0] == "FEAT")
                steps[at] = ("FEAT", feat)
                steps = [s for s in steps if s[0] != "OPTS UTF8 ON"]
                if opts is not None:
                    steps.insert(at + 1, ("OPTS UTF8 ON", opts))
                steps += data_steps(command, mlsd if command == "MLSD" else UNIX_LISTING)
                run, server = self.play(steps, options=options)
                self.assertEqual(server.errors, [], run.describe())
                self.assertEqual(run.status, 0, run.describe())
                self.assertEqual(run.entries, entries, run.describe())
                if text:
                    self.assertIn(text, run.texts)

    def test_keep_alive_noops_of_an_idle_session(self):
        # Every second while idle: answered, refused (the session goes on
        # all the same), and one the server leaves unanswered.
        steps = S.login() + data_steps("LIST", UNIX_LISTING, times=1) + [
            ("NOOP", b"200 NOOP ok.\r\n"), ("NOOP", b"500 NOOP not understood.\r\n"), ("NOOP", [S.AWAIT_CLOSE])]
        run, server = self.play(steps, "idle", "4", options=["--keep-alive", "1"])
        self.assertEqual(server.errors, [], run.describe())
        self.assertEqual(run.status, 0, run.describe())
        noops = [c for c in server.sessions[0] if c == "NOOP"]
        self.assertGreaterEqual(len(noops), 3, server.sessions)
        self.assertEqual(run.messages, [], "a refused NOOP is no failure")

    def test_a_late_noop_reply_is_not_taken_for_the_next_command(self):
        # The server answers the keep-alive's NOOP only after the next
        # command came: its first final reply is the NOOP's.
        steps = S.login() + data_steps("LIST", UNIX_LISTING, times=1) + [
            ("NOOP", []), ("CWD /home/u/sub", [b"200 NOOP ok.\r\n", b"250 OK.\r\n"])] + \
            data_steps("LIST", UNIX_LISTING, times=1)
        run, server = self.play(steps, "idle", "3", "--", "ls", "sub", options=["--keep-alive", "2"])
        self.assertEqual(server.errors, [], run.describe())
        self.assertEqual(run.status, 0, run.describe())
        self.assertEqual(run.entries, UNIX_ENTRIES)

    def test_a_quiet_server_fails_the_action_after_the_idle_timeout(self):
        rows = [
            ("no reply to PASS", [(None, b"220 ready\r\n"), ("USER u", b"331 Password.\r\n"),
                                  ("PASS p", [S.AWAIT_CLOSE])],
             "Timeout: the server sent nothing for 1 second."),
            ("no reply to TYPE", S.login() + [("TYPE A", [S.AWAIT_CLOSE])],
             "Timeout: the server sent nothing for 1 second."),
            ("a listing that never comes", S.login() + [("TYPE A", b"200 OK.\r\n"), ("PASV", S.Pasv()),
                                                        ("LIST", [S.OPEN_DATA, b"150 go\r\n", S.AWAIT_CLOSE])],
             "Timeout: the data connection moved nothing for 1 second."),
        ]
        for label, steps, text in rows:
            with self.subTest(label):
                started = time.monotonic()
                run, server = self.play(steps, options=["--idle-timeout", "1"], server_timeout=30)
                self.assertEqual(server.errors, [], run.describe())
                self.assertEqual(run.status, 1, run.describe())
                self.assertTrue(any(text in m for m in run.messages), run.describe())
                self.assertIn(text, run.texts)
                # Ended by the timeout, not by ftpprobe's own --timeout (60 s).
                self.assertLess(time.monotonic() - started, 30)


@pd.require_probe
class RealServerTodayTest(unittest.TestCase):

    def setUp(self):
        self.temp = Path(tempfile.mkdtemp(prefix="brisendal-today-"))
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.drive = self.temp / "c"
        self.drive.mkdir()

    def server(self, kind, host="127.0.0.1", login="user"):
        server = make_server(kind, login, host=host)
        server.start()
        self.addCleanup(server.stop)
        return server, server.targets()[login]

    def probe(self, url, *args, options=()):
        return pd.run_probe("--log", *options, url, *args,
                            env={"BRISENDAL_DRIVES": "C=%s" % self.drive, "XDG_RUNTIME_DIR": str(self.temp)})

    def assertOk(self, run):
        self.assertEqual(run.status, 0, run.describe())

    @unittest.skipIf(IPV6_PROBLEM, IPV6_PROBLEM or "")
    def test_ipv6_data_connections_use_epsv_and_eprt(self):
        rows = [("pyftpdlib", "user"), ("vsftpd", "anonymous")]
        for kind, login in rows:
            server, t = self.server(kind, HOST6, login)
            work = t.work
            t.make_file(t.join(work, "down.bin"), bytes(range(256)) * 40)
            t.make_dir(t.join(work, "sub"))
            (self.drive / "up.bin").write_bytes(b"\x00\x01ipv6\r\n" * 500)
            for mode in ("passive", "active"):
                with self.subTest(server=kind, mode=mode):
                    self.assertTrue(t.url().startswith("ftp://") and "[::1]:" in t.url())
                    name = "got-%s-%s" % (kind, mode)
                    (self.drive / name).mkdir()
                    run = self.probe(t.url(), *(["ls", work] if work else ["ls"]),
                                     "--", "get", t.join(work, "down.bin"), "c:/" + name,
                                     "--", "put", "c:/up.bin", t.join(work, "sub"),
                                     options=pd.mode_options(mode) + ["--type", "binary"])
                    self.assertOk(run)
                    self.assertIn(("D", "sub"), run.names())
                    self.assertEqual((self.drive / name / "down.bin").read_bytes(), bytes(range(256)) * 40)
                    self.assertEqual(t.disk(t.join(work, "sub/up.bin")).read_bytes(), b"\x00\x01ipv6\r\n" * 500)
                    setup = [c for c in run.commands if re.match(r"^(PASV|PORT|EPSV|EPRT)\b", c)]
                    self.assertTrue(setup, run.describe())
                    if mode == "passive":
                        self.assertEqual(set(setup), {"EPSV"}, run.describe())
                    else:
                        for c in setup:
                            self.assertRegex(c, r"^EPRT \|2\|::1\|\d+\|$")
                    self.assertIn(run.listing_command(), run.commands)
                    self.assertEqual(run.listing_command(), "MLSD" if kind == "pyftpdlib" else "LIST")
                    t.disk(t.join(work, "sub/up.bin")).unlink()

    def test_mlsd_gives_exact_utc_times(self):
        server, t = self.server("pyftpdlib")
        t.make_file("exact.txt", b"12345")
        stamp = 981173106  # 2001-02-03 04:05:06 UTC
        os.utime(t.disk("exact.txt"), (stamp, stamp))
        run = self.probe(t.url(), "ls")
        self.assertOk(run)
        self.assertIn("MLSD", run.commands)
        self.assertEqual(run.entries, [("F", "exact.txt", 5, local_time(stamp), "")])
        # LIST gives a date only for a file of another year.
        run = self.probe(t.url(), "ls", options=["--no-mlsd"])
        self.assertOk(run)
        self.assertNotIn("MLSD", run.commands)
        listed = run.entries[0]
        self.assertEqual(listed[:3], ("F", "exact.txt", 5))
        self.assertTrue(listed[3].startswith("2001-02-0"), run.describe())

    def test_a_resume_checks_the_size_first(self):
        # vsftpd takes the REST probe (the resume is offered) and lists
        # SIZE, which it answers in binary mode only: SIZE follows TYPE I.
        server, t = self.server("vsftpd", login="anonymous")
        remote = bytes(range(256)) * 4
        t.make_file("big.bin", remote)
        big = t.remote("big.bin")
        rows = [("part of it there", remote[:300], ["REST 300"]),
                ("a larger local file", b"x" * 2000, [])]
        for label, local, rests in rows:
            with self.subTest(label):
                (self.drive / "big.bin").write_bytes(local)
                run = self.probe(t.url(), "get", "big.bin", "c:", options=["--answer", "resume", "--type", "binary"])
                self.assertOk(run)
                self.assertEqual((self.drive / "big.bin").read_bytes(), remote)
                self.assertIn("SIZE " + big, run.commands)
                self.assertLess(run.commands.index("TYPE I"), run.commands.index("SIZE " + big))
                self.assertEqual([c for c in run.commands if c.startswith("REST ") and c not in ("REST 100", "REST 0")],
                                 rests)
                if not rests:
                    self.assertIn("The local file is larger than the server's (1024 bytes): it is downloaded "
                                  "whole instead of resumed.", run.texts)

    def test_keep_alive_sends_noop_while_the_session_is_idle(self):
        server, t = self.server("pyftpdlib")
        t.make_dir("sub")
        t.make_file("sub/in.txt", b"x")
        run = self.probe(t.url(), "idle", "3", "--", "ls", "sub", options=["--keep-alive", "1"])
        self.assertOk(run)
        noops = run.commands.count("NOOP")
        self.assertGreaterEqual(noops, 2, run.describe())
        self.assertEqual(run.replies.count("200 I successfully did nothing'."), noops, run.describe())
        # The action after the keep-alive gets its own replies.
        self.assertEqual(run.names(), [("F", "in.txt")])
        # Off by default.
        run = self.probe(t.url(), "idle", "2")
        self.assertOk(run)
        self.assertNotIn("NOOP", run.commands)

    def test_connection_settings_come_from_the_settings_file(self):
        server, t = self.server("pyftpdlib")
        ini = self.temp / "Brisendal.ini"
        ini.write_text("# Brisendal: connection settings\n[Connection]\nUseMLSD=0\nKeepAlive=1\n"
                       "KeepAliveInterval=1\n")
        run = self.probe(t.url(), "idle", "2", options=["--settings", str(ini)])
        self.assertOk(run)
        self.assertNotIn("MLSD", run.commands)
        self.assertIn("NOOP", run.commands)
        for bad, text in ((["--settings", str(self.temp / "none" / "x.ini")], None),
                          (["--idle-timeout", "x"], "--idle-timeout takes seconds"),
                          (["--keep-alive", "0"], "--keep-alive takes seconds")):
            with self.subTest(bad=bad):
                run = self.probe(t.url(), "ls", options=bad)
                if text is None:
                    self.assertOk(run)  # a missing file gives the defaults
                else:
                    self.assertEqual(run.status, 2, run.describe())
                    self.assertIn(text, run.err)


if __name__ == "__main__":
    unittest.main()
