"""ftpprobe against the scripted server: exact command sequences and the
odd ways servers frame replies, refuse logins and list folders.

Each row plays a transcript (tests/servers/scripted_ftpd.py); the server
rejects any command that the transcript does not expect, so a row passes
only when ftpprobe sent exactly the commands listed, in order.
"""
import os
import re
import subprocess
import tempfile
import threading
import time
import unittest

import probe_driver as pd
import scripted_ftpd as S

MODES = ("active", "passive")

UNIX_LISTING = (b"total 3\r\n"
                b"-rw-r--r--   1 ftp  ftp       5 Jan 12  2001 a.txt\r\n"
                b"-rw-r--r--   1 ftp  ftp  5368709120 Feb  3  2015 big file.iso\r\n"
                b"drwxr-xr-x   2 ftp  ftp    4096 Mar  4  1999 pub\r\n"
                b"drwxr-xr-x   2 ftp  ftp    4096 Mar  4  1999 .\r\n"
                b"lrwxrwxrwx   1 ftp  ftp       3 Apr  5  2003 up -> ../x\r\n")
UNIX_ENTRIES = [("F", "a.txt", 5, "2001-01-12 00:00:00", ""),
                ("F", "big file.iso", 5368709120, "2015-02-03 00:00:00", ""),
                ("D", "pub", 4096, "1999-03-04 00:00:00", ""),
                ("D", "up", 3, "2003-04-05 00:00:00", "../x")]


def user_url(port, user="u", password="p", folder=""):
    return "ftp://%s:%s@127.0.0.1:%d%s" % (user, password, port, folder)


# A listing of "big" dribbled in this chunk takes long enough to be stopped
# while it arrives.
BIG_LISTING_CHUNK = (b"-rw-r--r--   1 ftp  ftp       5 Jan 12  2001 entry-with-a-long-name.txt\r\n"
                     * 20)


def big_listing_steps(mode):
    """Login, the first listing, then CWD big, TYPE A and PASV or PORT: the
    steps before the LIST of "big"."""
    steps = (S.login() + S.listing(mode, UNIX_LISTING)
             + [("CWD /home/u/big", b"250 OK.\r\n"), ("TYPE A", b"200 OK.\r\n")])
    if mode == "passive":
        steps.append(("PASV", S.Pasv()))
    else:
        steps.append((r"PORT [\d,]+", b"200 OK.\r\n"))
    return steps


@pd.require_probe
class ScriptedServerTest(unittest.TestCase):

    def tmp_dir(self):
        """A folder of this test's own, removed when it ends."""
        folder = tempfile.TemporaryDirectory(prefix="scripted-")
        self.addCleanup(folder.cleanup)
        return folder.name

    def play(self, transcripts, *command, options=(), url=None, split=False, line_end=None,
             timeout=pd.RUN_TIMEOUT, server_timeout=20.0):
        """Runs ftpprobe --log against a scripted server; returns (run, server).
        url, when given, makes the address from the server's port."""
        server = S.ScriptedServer(transcripts, split=split, line_end=line_end,
                                  timeout=server_timeout)
        server.start()
        self.addCleanup(server.stop)
        try:
            address = url(server.port) if url else user_url(server.port)
            run = pd.run_probe("--log", *options, address, *command, timeout=timeout)
        finally:
            server.wait_done(5)
            server.stop()
        return run, server

    def play_through_proxy(self, steps, options, url):
        """play() with the scripted server as the proxy (None in options is
        replaced by its address)."""
        server = S.ScriptedServer(steps)
        server.start()
        self.addCleanup(server.stop)
        options = [o if o is not None else "127.0.0.1:%d" % server.port for o in options]
        try:
            run = pd.run_probe("--log", *options, url, "ls")
        finally:
            server.wait_done(5)
            server.stop()
        return run, server

    def assertPlayed(self, run, server, status=0):
        detail = "%s\nserver errors: %s\nserver saw: %s" % (run.describe(), server.errors,
                                                           server.sessions)
        self.assertEqual(server.errors, [], detail)
        self.assertEqual(run.status, status, detail)

    # Reply framing.

    def test_reply_framing(self):
        greeting = b"220-Welcome\r\nthis line has no code\r\n220 ready\r\n"
        rows = [
            ("split at every byte", dict(split=True)),
            ("LF only", dict(line_end=b"\n")),
            ("LF only, split", dict(split=True, line_end=b"\n")),
            ("LF CR", dict(line_end=b"\n\r")),
            ("CR only", dict(line_end=b"\r")),
        ]
        for mode in MODES:
            for label, framing in rows:
                with self.subTest(mode=mode, framing=label):
                    steps = (S.login(greeting=greeting, user_reply=b"331-Password\r\n331 please\r\n",
                                     syst=b"215 UNIX Type: L8\r\n")
                             + S.listing(mode, UNIX_LISTING)
                             + S.listing(mode, UNIX_LISTING,
                                         first=b"150-Here it comes\r\n150 in ASCII\r\n"))
                    # A final reply that is the code alone completes it too.
                    steps[-1] = ("LIST", [b"150 go\r\n", S.Data(UNIX_LISTING), S.CLOSE_DATA,
                                          b"226\r\n"])
                    run, server = self.play(steps, "ls", options=pd.mode_options(mode), **framing)
                    self.assertPlayed(run, server)
                    self.assertEqual(run.entries, UNIX_ENTRIES, run.describe())
                    self.assertEqual(run.replies[:3], ["220-Welcome", "this line has no code",
                                                       "220 ready"], run.describe())

    # Login dialogue.

    def test_login_variants(self):
        # (label, login() arguments, the MKD the folder "x" then needs)
        rows = [
            ("USER answered 230", dict(user_reply=b"230 Welcome, no password.\r\n"), "MKD /home/u/x"),
            ("REST answered 500", dict(rest=(b"500 REST not understood.\r\n",)), "MKD /home/u/x"),
            ("REST 0 refused", dict(rest=(b"350 OK.\r\n", b"502 No.\r\n")), "MKD /home/u/x"),
            ("SYST refused", dict(syst=b"502 SYST not implemented.\r\n"), "MKD /home/u/x"),
            ("PWD with doubled quotes", dict(pwd=b'257 "/home/a""b" is current.\r\n'),
             'MKD /home/a"b/x'),
            ("PWD without quotes", dict(pwd=b"257 current directory is /home/u\r\n"), "MKD /x"),
            ("PWD with trailing slash", dict(pwd=b'257 "/srv/ftp/" is current.\r\n'),
             "MKD /srv/ftp/x"),
            ("PWD root", dict(pwd=b'257 "/" is current.\r\n'), "MKD /x"),
        ]
        for label, login, mkd in rows:
            with self.subTest(case=label):
                steps = (S.login(**login) + S.listing("active", UNIX_LISTING)
                         + [(re.escape(mkd), b'257 "x" created.\r\n')])
                run, server = self.play(steps, "mkdir", "x")
                self.assertPlayed(run, server)
                self.assertEqual(run.messages, [])

    def test_initial_folder(self):
        rows = [
            ("accepted", b"250 OK.\r\n", []),
            ("refused", b"550 /nowhere: No such directory.\r\n",
             ["Failed to change initial remote folder!\n550 /nowhere: No such directory."]),
        ]
        for label, reply, messages in rows:
            with self.subTest(case=label):
                steps = (S.login(initial="/nowhere", initial_reply=reply)
                         + S.listing("active", UNIX_LISTING) + S.listing("active", UNIX_LISTING))
                run, server = self.play(steps, "ls",
                                        url=lambda port: user_url(port, folder="/nowhere"))
                self.assertPlayed(run, server)
                self.assertEqual(run.messages, messages)
                self.assertEqual(run.entries, UNIX_ENTRIES)

    def test_connect_retries(self):
        """A refused greeting or user name starts the connect again on a new
        connection (after a pause), until it succeeds."""
        refused_greeting = [(None, [b"421 Too many users, try later.\r\n", S.AWAIT_CLOSE])]
        refused_user = [(None, b"220 ready\r\n"), ("USER u", [b"530 Not now.\r\n", S.AWAIT_CLOSE])]
        rows = [
            ("421 greeting twice", [refused_greeting, refused_greeting]),
            ("USER refused", [refused_user]),
            ("421 greeting, then USER refused", [refused_greeting, refused_user]),
        ]
        good = S.login() + S.listing("active", UNIX_LISTING) + S.listing("active", UNIX_LISTING)
        for label, failures in rows:
            with self.subTest(case=label):
                run, server = self.play(failures + [good], "ls")
                self.assertPlayed(run, server)
                self.assertEqual(len(server.sessions), len(failures) + 1)
                self.assertEqual(run.entries, UNIX_ENTRIES)
                self.assertEqual(run.messages, [], "a retried login shows no message")

    def test_firewall_logins(self):
        host = "remote.example"
        proxy_login = [("USER pu", b"331 Proxy password.\r\n"), ("PASS pp", b"230 Proxy OK.\r\n")]
        own_login = [("USER u", b"331 Password.\r\n"), ("PASS p", b"230 Logged in.\r\n")]
        at_login = [(re.escape("USER u@" + host), b"331 Password.\r\n"),
                    ("PASS p", b"230 Logged in.\r\n")]
        dialogues = {
            1: proxy_login + [(re.escape("SITE " + host), b"220 Connected to remote.\r\n")] + own_login,
            2: proxy_login + at_login,
            3: at_login,
            4: [(re.escape("OPEN " + host), b"220 Connected to remote.\r\n")] + own_login,
        }
        rest = S.login()[3:]        # REST 100, REST 0, SYST, PWD
        for kind, dialogue in dialogues.items():
            with self.subTest(firewall=kind):
                steps = ([(None, b"220 Proxy ready.\r\n")] + dialogue + rest
                         + S.listing("active", UNIX_LISTING) + S.listing("active", UNIX_LISTING))
                options = ["--firewall", str(kind), "--proxy", None,
                           "--proxy-user", "pu", "--proxy-pass", "pp"]
                run, server = self.play_through_proxy(steps, options, "ftp://u:p@%s:21" % host)
                self.assertPlayed(run, server)
                self.assertEqual(run.entries, UNIX_ENTRIES)
                # The log shows the proxy's address first, the real server's
                # once the dialogue has reached it.
                if kind in (1, 2):
                    self.assertEqual(run.raw_commands[0], "127.0.0.1 : USER pu", run.describe())
                self.assertEqual(run.raw_commands[-1], host + " : LIST", run.describe())
                passes = [c for c in run.commands if c.startswith("PASS")]
                self.assertEqual(passes, (["PASS XX"] if kind in (1, 2) else []) + ["PASS X"])

    def test_firewall_refusals(self):
        """A refusal by the proxy itself ends the connect with a message; a
        refused OPEN, SITE or user name is the server's and starts the connect
        again on a new connection, silently."""
        host = "remote.example"
        proxy_user = ("USER pu", b"331 Proxy password.\r\n")
        proxy_pass = ("PASS pp", b"230 Proxy OK.\r\n")
        site = (re.escape("SITE " + host), b"220 Connected to remote.\r\n")
        own = [("USER u", b"331 Password.\r\n"), ("PASS p", b"230 Logged in.\r\n")]
        user_at = (re.escape("USER u@" + host), b"331 Password.\r\n")

        def refused(step, reply):
            return (step[0], [reply, S.AWAIT_CLOSE])
        # (label, firewall type, steps after the proxy's greeting up to the
        # refusal, the whole dialogue of the retry, or the message shown)
        rows = [
            ("proxy greeting refused", 1, None, None, "Failed to connect!\n421 Proxy busy."),
            ("proxy user refused", 2, [refused(proxy_user, b"530 Unknown proxy user.\r\n")], None,
             "Failed to connect!\n530 Unknown proxy user."),
            ("proxy password refused", 1,
             [proxy_user, refused(proxy_pass, b"530 Bad proxy password.\r\n")], None,
             "Failed to connect!\n530 Bad proxy password."),
            ("password after user@host refused", 3,
             [user_at, refused(("PASS p",), b"530 Login incorrect.\r\n")], None,
             "Failed to connect!\n530 Login incorrect."),
            ("SITE refused", 1, [proxy_user, proxy_pass, refused(site, b"530 No such host.\r\n")],
             [proxy_user, proxy_pass, site] + own, None),
            ("OPEN refused", 4,
             [refused((re.escape("OPEN " + host),), b"421 Cannot reach remote.\r\n")],
             [(re.escape("OPEN " + host), b"220 Connected to remote.\r\n")] + own, None),
            ("user@host refused", 3, [refused(user_at, b"530 Not now.\r\n")],
             [user_at, ("PASS p", b"230 Logged in.\r\n")], None),
        ]
        rest = S.login()[3:]        # REST 100, REST 0, SYST, PWD
        for label, kind, failing, retry, message in rows:
            with self.subTest(case=label):
                if failing is None:
                    transcripts = [[(None, [b"421 Proxy busy.\r\n", S.AWAIT_CLOSE])]]
                else:
                    transcripts = [[(None, b"220 Proxy ready.\r\n")] + failing]
                if retry is not None:
                    transcripts.append([(None, b"220 Proxy ready.\r\n")] + retry + rest
                                       + S.listing("active", UNIX_LISTING)
                                       + S.listing("active", UNIX_LISTING))
                options = ["--firewall", str(kind), "--proxy", None,
                           "--proxy-user", "pu", "--proxy-pass", "pp"]
                run, server = self.play_through_proxy(transcripts, options, "ftp://u:p@%s:21" % host)
                self.assertPlayed(run, server, status=0 if retry else 1)
                self.assertEqual(len(server.sessions), len(transcripts), "retried only when the server refused")
                if retry:
                    self.assertEqual(run.messages, [])
                    self.assertEqual(run.entries, UNIX_ENTRIES)
                else:
                    self.assertEqual(run.messages, [message])

    # Server types and listings.

    def test_server_types(self):
        nt = (b"12-31-99  10:05PM       <DIR>          Program Files\r\n"
              b"01-02-05  12:15AM                 1234 early.txt\r\n"
              b"03-04-2010  12:30PM                  5 noon.txt\r\n"
              b"07-08-12  01:02PM           6000000000 huge.bin\r\n"
              b"07-08-12  01:02PM       <DIR>          .\r\n")
        nt_entries = [("F", "early.txt", 1234, "2005-01-02 00:15:00", ""),
                      ("F", "noon.txt", 5, "2010-03-04 12:30:00", ""),
                      ("F", "huge.bin", 6000000000, "2012-07-08 13:02:00", ""),
                      ("D", "Program Files", 0, "1999-12-31 22:05:00", "")]
        vms = (b"Directory USER1:[HOME]\r\n\r\n"
               b"README.TXT;3  4/6  12-JUN-1999 10:20:30 [USER] (RWED,RWED,RE,)\r\n"
               b"SUBDIR.DIR;1  1/3  1-JAN-2001 09:08:07 [USER] (RWE,RWE,RE,E)\r\n"
               b"Total of 2 files, 5/9 blocks.\r\n")
        vms_entries = [("F", "README.TXT;3", 4, "1999-06-12 10:20:30", ""),
                       ("D", "SUBDIR", 1, "2001-01-01 09:08:07", "")]
        macos = (b"-------r--         326  1391972  1392298 Nov 22  1995 MegaPhone.sit\r\n"
                 b"drwxrwxr-x               folder        2 May 10  1996 network\r\n")
        macos_entries = [("F", "MegaPhone.sit", 1392298, "1995-11-22 00:00:00", ""),
                         ("D", "network", 2, "1996-05-10 00:00:00", "")]
        # (label, SYST reply, PWD reply, listing, entries or the message box text)
        rows = [
            ("UNIX", b"215 UNIX Type: L8\r\n", None, UNIX_LISTING, UNIX_ENTRIES),
            ("unknown text is UNIX", b"215 Plan 9\r\n", None, UNIX_LISTING, UNIX_ENTRIES),
            ("Windows NT", b"215 Windows_NT version 4.0\r\n", None, nt, nt_entries),
            ("NT listing in UNIX style", b"215 Windows_NT\r\n", None, UNIX_LISTING, UNIX_ENTRIES),
            # The type stays UNIX, which skips every line of an NT listing.
            ("two-line SYST keeps the type", b"215-Windows_NT\r\n215 version 4.0\r\n", None, nt, []),
            ("VMS", b"215 VMS OpenVMS V7.3\r\n", b'257 "USER1:[HOME]" is current.\r\n', vms, vms_entries),
            ("MACOS Peter's Server", b"215 MACOS Peter's Server\r\n", None, macos, macos_entries),
            ("MachTen", b"215 UNIX Type: L8 MAC-OS MachTen\r\n", None, UNIX_LISTING,
             "Unsupported Server ID 005 !!"),
            ("VM/CMS", b"215 VM/CMS\r\n", None, UNIX_LISTING, "Unsupported Server ID 006 !!"),
            ("DCTS", b"215 DCTS v2\r\n", None, UNIX_LISTING, "Unsupported Server ID 002 !!"),
            ("WebSTAR", b"215 MACOS WebSTAR FTP\r\n", None, UNIX_LISTING,
             "Unsupported Server ID 010 !!"),
        ]
        for mode in MODES:
            for label, syst, pwd, listing, expected in rows:
                with self.subTest(mode=mode, type=label):
                    login = S.login(syst=syst, pwd=pwd or b'257 "/home/u" is current.\r\n')
                    if isinstance(expected, str):
                        # The login folder cannot be read: the session ends.
                        steps = login + S.listing(mode, listing)
                        run, server = self.play(steps, "ls", options=pd.mode_options(mode))
                        self.assertPlayed(run, server, status=1)
                        self.assertEqual(len(run.messages), 1, run.describe())
                        first, *rest = run.messages[0].splitlines()
                        self.assertEqual(first, expected)
                        self.assertEqual(rest[-1], "Thanks!")
                        self.assertEqual(run.entries, [])
                    else:
                        steps = login + S.listing(mode, listing) + S.listing(mode, listing)
                        run, server = self.play(steps, "ls", options=pd.mode_options(mode))
                        self.assertPlayed(run, server)
                        self.assertEqual(run.entries, expected, run.describe())

    def test_vms_paths(self):
        # (login folder, ftpprobe command, the commands the server expects)
        created = b'257 "x" created.\r\n'
        rows = [
            ("USER1:[HOME]", ["mkdir", "PUB/NEW"], [(re.escape("MKD USER1:[HOME.PUB.NEW]"), created)]),
            ("USER1:", ["mkdir", "PUB/NEW"], [(re.escape("MKD USER1:[PUB.NEW]"), created)]),
            ("USER1:[HOME]", ["ls", "SUBDIR"],
             S.listing("active", b"A.TXT;1  1/3  1-JAN-2001 09:08:07 [U] (RWE,RWE,RE,E)\r\n",
                       cwd="USER1:[HOME.SUBDIR]")),
            # A folder's whole path is the folder part; the new name is
            # always sent as a file path.
            ("USER1:[HOME]", ["rename", "PUB/", "OLD"],
             [(re.escape("RNFR USER1:[HOME.PUB]"), b"350 Ready.\r\n"),
              (re.escape("RNTO USER1:[HOME]OLD"), b"250 Done.\r\n")]),
        ]
        for login_folder, command, expected in rows:
            with self.subTest(login=login_folder, command=command):
                pwd = b'257 "%s" is current.\r\n' % login_folder.encode()
                steps = (S.login(syst=b"215 VMS OpenVMS\r\n", pwd=pwd)
                         + S.listing("active", b"PUB.DIR;1  1/3  1-JAN-2001 09:08:07 [U] (RWE,RWE,RE,E)\r\n")
                         + expected)
                run, server = self.play(steps, *command)
                self.assertPlayed(run, server)

    def test_ensure_failures(self):
        """A create-first ensure that can neither create nor enter its folder
        fails, and its message carries the server's last refusal."""
        no = b"550 Permission denied.\r\n"
        ensure_text = "Failed to create folder or change working folder\n127.0.0.1 : %s\n\n\n"
        cd_text = "Failed to change working folder to\n127.0.0.1 : %s\n\n550 Permission denied."
        # (label, path, the commands the server refuses, in order, the message)
        rows = [
            ("no parent folder: fails at once", "x", ["MKD /home/u/x", "CWD /home/u/x"],
             ensure_text % "x" + cd_text % "x"),
            # The step for a fails, and with it the action for a/b.
            ("the parent can be neither made nor entered", "a/b",
             ["MKD /home/u/a/b", "CWD /home/u/a/b", "MKD /home/u/a", "CWD /home/u/a"],
             ensure_text % "a/b" + ensure_text % "a" + cd_text % "a"),
        ]
        for label, path, refused, message in rows:
            with self.subTest(case=label):
                steps = (S.login() + S.listing("active", UNIX_LISTING)
                         + [(re.escape(c), no) for c in refused])
                run, server = self.play(steps, "ensure", path)
                self.assertPlayed(run, server, status=1)
                self.assertEqual(run.messages, [message], run.describe())

    # Delete and rename.

    def test_delete_and_rename_replies(self):
        empty_listing = S.listing("active", b"")
        # (label, ftpprobe command, steps after the login and its listing, exit status, messages)
        rows = [
            ("DELE answered 200", ["rm", "a.txt"],
             S.listing("active", UNIX_LISTING) + [("DELE /home/u/a.txt", b"200 Deleted.\r\n")], 0, []),
            ("the working folder is deleted: CDUP, then RMD", ["ls", "pub", "--", "rm", "pub/"],
             S.listing("active", b"", cwd="/home/u/pub") + empty_listing
             + [("CDUP", b"250 OK.\r\n"), ("RMD /home/u/pub", b"250 Removed.\r\n")], 0, []),
            # Every entry reports its own failure; the folder's RMD is then
            # refused because something is left in it.
            ("an entry refused", ["rm", "tree/"],
             S.listing("active", UNIX_LISTING[:UNIX_LISTING.index(b"drwx")], cwd="/home/u/tree")
             + [("DELE /home/u/tree/big file.iso", b"550 Permission denied.\r\n"),
                ("DELE /home/u/tree/a.txt", b"250 Deleted.\r\n"),
                ("CDUP", b"250 OK.\r\n"), ("RMD /home/u/tree", b"550 Directory not empty.\r\n")], 1,
             ["Failed to delete\n127.0.0.1 : tree/big file.iso\n\n550 Permission denied.",
              "Failed to delete\n127.0.0.1 : tree\n\n550 Directory not empty."]),
            # A folder whose listing failed loses nothing, also when the
            # server's failure comes after the listing's data.
            ("listing refused", ["rm", "tree/"],
             [("CWD /home/u/tree", b"250 OK.\r\n"), ("TYPE A", b"200 OK.\r\n"),
              (r"PORT [\d,]+", b"200 OK.\r\n"), ("LIST", b"550 Permission denied.\r\n")], 1,
             ["Failed to delete\n127.0.0.1 : tree\n\n\nFailed to explore folder\n127.0.0.1 : tree\n\n"
              "550 Permission denied."]),
            ("listing failed after its data", ["rm", "tree/"],
             [("CWD /home/u/tree", b"250 OK.\r\n"), ("TYPE A", b"200 OK.\r\n"),
              (r"PORT [\d,]+", b"200 OK.\r\n"),
              ("LIST", [b"150 Here it comes.\r\n", S.Data(UNIX_LISTING), S.CLOSE_DATA,
                        b"451 Local error in processing.\r\n"])], 1,
             ["Failed to delete\n127.0.0.1 : tree\n\n\nFailed to explore folder\n127.0.0.1 : tree\n\n"
              "451 Local error in processing."]),
            ("RNFR refused", ["rename", "a.txt", "b.txt"],
             [("RNFR /home/u/a.txt", b"550 a.txt: No such file.\r\n")], 1,
             ["Failed to rename\nfrom 127.0.0.1 : a.txt\nto 127.0.0.1 : b.txt\n\n"
              "550 a.txt: No such file."]),
            ("RNTO refused", ["rename", "a.txt", "b.txt"],
             [("RNFR /home/u/a.txt", b"350 Ready.\r\n"), ("RNTO /home/u/b.txt", b"553 Not allowed.\r\n")],
             1, ["Failed to rename\nfrom 127.0.0.1 : a.txt\nto 127.0.0.1 : b.txt\n\n553 Not allowed."]),
        ]
        for label, command, steps, status, messages in rows:
            with self.subTest(case=label):
                run, server = self.play(S.login() + S.listing("active", UNIX_LISTING) + steps, *command)
                self.assertPlayed(run, server, status=status)
                self.assertEqual(run.messages, messages, run.describe())

    # Data connections.

    def test_listing_data_connection(self):
        # (label, listing() arguments, entries)
        rows = [
            ("150, data closed first", dict(), UNIX_ENTRIES),
            ("150, 226 first", dict(final_first=True), UNIX_ENTRIES),
            ("125, data closed first", dict(first=b"125 Data connection already open.\r\n"), UNIX_ENTRIES),
            ("125, 226 first", dict(first=b"125 Data connection already open.\r\n", final_first=True),
             UNIX_ENTRIES),
            ("multi-line 150", dict(first=b"150-Opening\r\n150 ASCII mode (512 bytes).\r\n"), UNIX_ENTRIES),
            ("empty folder", dict(payload=b""), []),
        ]
        passive_rows = [
            ("PASV naming another host", dict(pasv=S.Pasv(host="10.9.8.7")), UNIX_ENTRIES),
            ("PASV without parentheses",
             dict(pasv=S.Pasv("227 =127,0,0,1,{p1},{p2}\r\n")), UNIX_ENTRIES),
        ]
        for mode in MODES:
            for label, args, entries in rows + (passive_rows if mode == "passive" else []):
                with self.subTest(mode=mode, case=label):
                    args = dict(args)
                    payload = args.pop("payload", UNIX_LISTING)
                    steps = (S.login() + S.listing(mode, UNIX_LISTING)
                             + S.listing(mode, payload, **args))
                    run, server = self.play(steps, "ls", options=pd.mode_options(mode))
                    self.assertPlayed(run, server)
                    self.assertEqual(run.entries, entries, run.describe())

    def test_active_data_connection_from_another_host_is_refused(self):
        # Someone else connecting to the listening port first must not get
        # their bytes taken for the listing; the server's own connection
        # still comes through.
        steps = S.login() + S.listing("active", UNIX_LISTING)
        steps.extend([("CWD /home/u/pub", b"250 OK.\r\n"), ("TYPE A", b"200 OK.\r\n"),
                      (r"PORT 127,0,0,1,\d+,\d+", b"200 PORT command successful.\r\n"),
                      ("LIST", [S.Intrude(b"-rw-r--r-- 1 x x 666 Jan 01 2001 planted.txt\r\n"),
                                b"150 Here comes the listing.\r\n", S.Data(UNIX_LISTING),
                                S.CLOSE_DATA, b"226 Transfer complete.\r\n"])])
        run, server = self.play(steps, "ls", "pub")
        self.assertPlayed(run, server)
        self.assertEqual(run.entries, UNIX_ENTRIES, run.describe())
        self.assertIn("Data connection from 127.0.0.2 refused: not the server", run.texts)

    # Failures.

    def test_pasv_without_comma_fails_the_explore(self):
        steps = (S.login() + S.listing("passive", UNIX_LISTING)
                 + [("CWD /home/u/pub", b"250 OK.\r\n"), ("TYPE A", b"200 OK.\r\n"),
                    ("PASV", b"227 Entering Passive Mode\r\n")])
        run, server = self.play(steps, "ls", "pub", options=["--passive"])
        self.assertPlayed(run, server, status=1)      # and no LIST followed
        self.assertEqual(run.messages, ["Failed to explore folder\n127.0.0.1 : pub\n\n"
                                        "227 Entering Passive Mode"], run.describe())

    def test_server_closes_the_control_connection(self):
        """A server that closes in the middle of a reply fails the running
        action with "Connection closed by server" and ends the session; one
        that closes while nothing runs is connected again by the next
        command, here refused (the server takes no further connection), and
        the session ends. ftpprobe then ends by itself, non-zero."""
        # (label, transcript, ftpprobe command, whether an action was running)
        # Closed while idle: the next command waits until the close is
        # there to be seen, and a second more, so that the session (on a
        # machine loaded with sanitizer builds) has seen it while idle.
        closed = os.path.join(self.tmp_dir(), "closed")
        rows = [
            ("during the greeting", [(None, [b"220-Welc", S.CLOSE])], ["ls"], True),
            ("during PWD", S.login()[:-1] + [("PWD", [b'257-"/home', S.CLOSE])], ["ls"], True),
            ("during a listing", S.login() + S.listing("active", UNIX_LISTING)
             + [("TYPE A", b"200 OK.\r\n"), (r"PORT [\d,]+", b"200 OK.\r\n"),
                ("LIST", [b"150 Here it com", S.CLOSE])], ["ls"], True),
            ("while idle", S.login() + S.listing("active", UNIX_LISTING)
             + [("MKD /home/u/x", [b'257 "x" created.\r\n', S.CloseAndSignal(closed)])],
             ["mkdir", "x", "--", "idle-until", closed, "--", "idle", "1", "--", "ls"], False),
        ]
        for label, steps, command, running in rows:
            with self.subTest(case=label):
                run, server = self.play([steps], *command, options=["--timeout", "30"],
                                        timeout=90)
                self.assertNotEqual(run.status, 0, run.describe())
                self.assertEqual(len(server.sessions), 1, "no reconnect after the close")
                if not running:
                    self.assertIn("The server closed the connection; the next action connects again.",
                                  run.texts, run.describe())
                    self.assertEqual(len(run.messages), 1, run.describe())
                    self.assertTrue(run.messages[0].startswith("Failed to explore folder"), run.describe())
                    self.assertIn("Failed to connect!", run.messages[0].splitlines(), run.describe())
                if running:
                    self.assertIn("Connection closed by server", run.out, run.describe())
                    self.assertEqual(len(run.messages), 1, run.describe())
                    self.assertIn("Connection closed by server", run.messages[0].splitlines())

    def test_a_connection_closed_while_idle_is_made_again_once(self):
        """The next command after the server closed the connection logs in
        again (the same login, no listing of the login folder) and then
        runs; a second close (here when the next command arrives) fails
        that command and ends the session."""
        for mode in MODES:
            with self.subTest(mode=mode):
                closed = os.path.join(self.tmp_dir(), "closed-" + mode)
                first = (S.login() + S.listing(mode, UNIX_LISTING)
                         + [("MKD /home/u/x", [b'257 "x" created.\r\n', S.CloseAndSignal(closed)])])
                again = (S.login() + S.listing(mode, UNIX_LISTING)
                         + [(r"(TYPE|PORT|PASV|EPRT|EPSV|CWD)\b.*", [S.CLOSE])])
                run, server = self.play([first, again], "mkdir", "x", "--", "idle-until", closed, "--", "idle", "1", "--", "ls", "--",
                                        "ls",
                                        options=pd.mode_options(mode))
                self.assertPlayed(run, server, status=1)
                self.assertEqual(len(server.sessions), 2, run.describe())
                self.assertEqual(run.entries, UNIX_ENTRIES, run.describe())
                self.assertEqual(len(run.messages), 1, run.describe())
                self.assertIn("Connection closed by server", run.messages[0].splitlines(), run.describe())
                self.assertEqual([t for t in run.texts if "connect" in t.lower()],
                                 ["The server closed the connection; the next action connects again.",
                                  "Connecting again to 127.0.0.1: the connection was lost.",
                                  "Connected again."], run.describe())

    def test_a_reply_past_the_limits_is_reported_as_such(self):
        """A reply longer than the client takes makes the client close the
        connection itself: the report and the log say which limit it was,
        not that the server closed the connection."""
        rows = [
            ("a long line", [b'257 "' + b"x" * 70000 + b'"\r\n'],
             "The server sent a reply line longer than 65536 characters; the client closed the connection."),
            ("many lines", [b"257-a line\r\n" * 10001],
             "The server sent a reply of more than 10000 lines; the client closed the connection."),
            ("many bytes", [(b"257-" + b"y" * 60000 + b"\r\n") * 71],
             "The server sent a reply of more than 4 MiB; the client closed the connection."),
        ]
        for label, reply, reason in rows:
            with self.subTest(case=label):
                steps = S.login()[:-1] + [("PWD", reply + [S.AWAIT_CLOSE])]
                run, server = self.play([steps], "ls", timeout=90)
                self.assertPlayed(run, server, status=1)
                self.assertEqual(run.messages, ["Failed to connect!\n" + reason], run.describe())
                self.assertIn(reason, run.texts, "the log says it too")
                self.assertNotIn("Connection closed by server", run.out, run.describe())

    def test_control_characters_in_arguments_are_never_sent(self):
        rows = [("mkdir", ["mkdir", "bad\r\nDELE x"]), ("mkdir LF", ["mkdir", "bad\nRMD y"]),
                ("rename", ["rename", "a\r\nDELE b.txt", "c.txt"])]
        for label, command in rows:
            with self.subTest(case=label):
                steps = S.login() + S.listing("active", UNIX_LISTING)
                run, server = self.play(steps, *command)
                # The server saw nothing after the listing: a command would
                # have been a departure from the transcript.
                self.assertEqual(server.errors, [], "%s\n%s" % (run.describe(), server.sessions))
                self.assertNotEqual(run.status, 0, run.describe())
                self.assertEqual(len(run.messages), 1, run.describe())

    # Stop.

    def test_stop_during_a_listing(self):
        """Stop while the listing still arrives: ABOR once, the listing takes
        both abort replies (426, then 226) and finishes without a message;
        ftpprobe skips the commands after a stop."""
        for mode in MODES:
            with self.subTest(mode=mode):
                steps = big_listing_steps(mode)
                steps += [("LIST", [b"150 Here it comes.\r\n",
                                    S.Dribble(BIG_LISTING_CHUNK, count=3000)]),
                          ("ABOR", [S.CLOSE_DATA, b"426 Transfer aborted.\r\n",
                                    b"226 ABOR command successful.\r\n"])]
                run, server = self.play(steps, "ls", "big", "--", "mkdir", "never",
                                        options=pd.mode_options(mode) + ["--stop-at", "KBytes)"])
                self.assertEqual(server.errors, [], "%s\n%s" % (run.describe(), server.sessions))
                self.assertEqual(server.commands.count("ABOR"), 1)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(run.messages, [], "a stopped action shows no message")
                self.assertEqual(run.replies[-2:], ["426 Transfer aborted.",
                                                    "226 ABOR command successful."], run.describe())

    def test_stop_by_disconnecting_during_a_listing(self):
        for mode in MODES:
            with self.subTest(mode=mode):
                steps = big_listing_steps(mode)
                steps.append(("LIST", [b"150 Here it comes.\r\n",
                                       S.Dribble(BIG_LISTING_CHUNK, count=3000), S.AWAIT_CLOSE]))
                run, server = self.play(steps, "ls", "big", "--", "mkdir", "never",
                                        options=pd.mode_options(mode) + ["--disconnect-at", "KBytes)"])
                self.assertEqual(server.errors, [], "%s\n%s" % (run.describe(), server.sessions))
                self.assertEqual(run.status, 1, run.describe())
                self.assertNotIn("QUIT", server.commands)
                self.assertFalse([c for c in server.commands if c.startswith("MKD")],
                                 "nothing runs after the session ended")

    def test_an_endless_listing_ends_within_the_idle_timeout(self):
        # The server sends a listing without end. At the listing's limit the
        # client breaks it off with ABOR; the server answers the ABOR once
        # and then stays silent. The explore fails with its message, and the
        # wait for a reply that never comes ends with the idle timeout. The
        # listing's limit keeps the client's memory well below 1 GiB.
        chunk = b"".join(b"-rw-r--r--   1 ftp  ftp       5 Jan 12  2001 entry-%05d.txt\r\n" % i
                         for i in range(1000))
        # A bound only, well past any limit the client may have: the client
        # stops it first.
        count = (1536 << 20) // len(chunk)
        for mode in MODES:
            with self.subTest(mode=mode):
                steps = big_listing_steps(mode)
                steps += [("LIST", [b"150 Here comes an endless listing.\r\n",
                                    S.Dribble(chunk, count=count, pause=0)]),
                          ("ABOR", [S.CLOSE_DATA, b"226 Abort successful.\r\n", S.AWAIT_CLOSE])]
                server = S.ScriptedServer(steps, timeout=60.0)
                server.start()
                self.addCleanup(server.stop)
                started = time.monotonic()
                try:
                    run, peak_kib = run_probe_measured(
                        "--log", *pd.mode_options(mode), "--idle-timeout", "3", "--timeout", "60",
                        user_url(server.port), "ls", "big", timeout=90)
                finally:
                    server.wait_done(5)
                    server.stop()
                elapsed = time.monotonic() - started
                detail = "%s\nserver errors: %s" % (run.describe(), server.errors)
                self.assertEqual(server.errors, [], detail)
                self.assertNotIn("no result after", run.err, detail)
                self.assertEqual(run.status, 1, detail)
                self.assertEqual(run.messages, ["Failed to explore folder\n127.0.0.1 : big\n\n"
                                                "The folder listing is larger than 256 MB"], detail)
                self.assertEqual(server.commands.count("ABOR"), 1, detail)
                self.assertIn("Timeout: the server sent nothing for 3 seconds.", run.texts, detail)
                self.assertLess(elapsed, 45, detail)
                if not pd.is_sanitizer_build():
                    self.assertLess(peak_kib, 512 * 1024, "peak memory %d KiB\n%s" % (peak_kib, detail))


def run_probe_measured(*args, timeout):
    """Runs ftpprobe as run_probe does; returns (run, the peak resident
    memory of ftpprobe in KiB). The kernel counts the child from its fork,
    so the figure holds this Python process's size at that moment too: it
    is a bound from above."""
    argv = [str(a) for a in args]
    proc = subprocess.Popen([str(pd.probe_path())] + argv, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = {}
    readers = [threading.Thread(target=lambda n, f: out.__setitem__(n, f.read()), args=(n, f))
               for n, f in (("out", proc.stdout), ("err", proc.stderr))]
    for r in readers:
        r.start()
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            proc.kill()
            pid, status, usage = os.wait4(proc.pid, 0)
            break
        time.sleep(0.05)
    for r in readers:
        r.join(10)
    proc.stdout.close()
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)

    class Finished:
        returncode = os.waitstatus_to_exitcode(status)
        stdout = out.get("out", b"").decode("utf-8", "replace")
        stderr = out.get("err", b"").decode("utf-8", "replace")
    return pd.Run(argv, Finished), usage.ru_maxrss


if __name__ == "__main__":
    unittest.main()
