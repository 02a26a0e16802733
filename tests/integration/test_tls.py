"""FTP over TLS against real servers on loopback, through ftpprobe: vsftpd
with ssl_enable (explicit and implicit, require_ssl_reuse on) and
pyftpdlib's TLS handler, with certificates made for each test class by
openssl. Downloads, uploads and listings in passive and active mode; a
server that refuses AUTH TLS; the certificate refused by default, accepted
by its fingerprint, trusted always through the trust file and refused once
it changes; a data connection cut before close_notify; and a relay between
ftpprobe and the server that sees no password and no file content.
"""
import errno
import os
import select
import shutil
import socket
import stat
import tempfile
import threading
import unittest
from pathlib import Path

import probe_driver as pd
from ftpservers import PyftpdlibServer
from tlsservers import Certificate, PyftpdlibTlsServer, VsftpdTlsServer

MODES = ("passive", "active")
CONTENT = b"".join(b"line %06d of the secret file content\n" % i for i in range(4000))


class TlsCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = Path(tempfile.mkdtemp(prefix="brisendal-certs-"))
        cls.cert = Certificate(cls.certs / "a")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.certs, ignore_errors=True)

    def setUp(self):
        self.drive = Path(tempfile.mkdtemp(prefix="brisendal-tls-"))
        self.addCleanup(shutil.rmtree, self.drive, True)

    def start(self, server):
        server.start()
        self.addCleanup(server.stop)
        return server

    def probe(self, *args, trust=True, cert=None):
        argv = ["--log", "--timeout", "60"]
        if trust:
            argv += ["--trust", (cert or self.cert).fingerprint]
        return pd.run_probe(*(argv + list(args)), env={"BRISENDAL_DRIVES": "C=%s" % self.drive})

    def ok(self, run):
        self.assertEqual(run.status, 0, run.describe())

    def secured_once(self, run):
        """The log names the TLS version and cipher once for the connection."""
        lines = [t for t in run.texts if t.startswith("Secure connection: ")]
        self.assertEqual(len(lines), 1, run.describe())
        self.assertRegex(lines[0], r"^Secure connection: TLSv1\.[23], \S+$")


@pd.require_probe
class VsftpdTlsTest(TlsCase):
    """vsftpd refuses what is not encrypted and every data connection that
    does not resume the control connection's TLS session."""

    def test_transfers_explicit_and_implicit_in_both_modes(self):
        for implicit in (False, True):
            server = self.start(VsftpdTlsServer(self.cert, implicit=implicit))
            scheme = "ftps" if implicit else "ftpes"
            url = "%s://127.0.0.1:%d" % (scheme, server.port)
            server.root.joinpath("big.bin").write_bytes(CONTENT)
            (server.root / "up").mkdir()
            for mode in MODES:
                with self.subTest(scheme=scheme, mode=mode):
                    local = self.drive / mode / scheme
                    local.mkdir(parents=True)
                    (local / "src.txt").write_bytes(CONTENT[::-1])
                    c = "c:/%s/%s" % (mode, scheme)
                    # Several data connections in one session: each one
                    # must resume a TLS session (require_ssl_reuse).
                    run = self.probe(*pd.mode_options(mode), url, "ls", "", "--", "get", "big.bin", c,
                                     "--", "put", c + "/src.txt", "up", "--", "ls", "up")
                    self.ok(run)
                    self.secured_once(run)
                    self.assertEqual((local / "big.bin").read_bytes(), CONTENT)
                    self.assertEqual((server.root / "up" / "src.txt").read_bytes(), CONTENT[::-1])
                    self.assertIn(("F", "src.txt"), run.names())
                    self.assertEqual("AUTH TLS" in run.commands, not implicit, run.describe())
                    self.assertLess(run.commands.index("PROT P"), run.commands.index("LIST"))
                    (server.root / "up" / "src.txt").unlink()

    def test_stop_during_a_secure_download(self):
        server = self.start(VsftpdTlsServer(self.cert, rate=200000))
        server.root.joinpath("big.bin").write_bytes(CONTENT * 20)
        for mode in MODES:
            with self.subTest(mode=mode):
                run = self.probe(*pd.mode_options(mode), "--stop-at", "KBytes",
                                 "ftpes://127.0.0.1:%d" % server.port, "get", "big.bin", "c:/")
                self.assertEqual(run.status, 1, run.describe())
                self.assertIn("stop pressed", run.err)
                self.assertEqual(run.commands.count("ABOR"), 1, run.describe())
                # What arrived is kept for a resume, and it is only a part.
                kept = self.drive / "big.bin"
                self.assertLess(kept.stat().st_size if kept.exists() else 0, len(CONTENT) * 20)
                if kept.exists():
                    kept.unlink()

    def test_implicit_port_defaults_to_990(self):
        # Nothing listens on 990 here: the connect is refused there.
        run = self.probe("ftps://127.0.0.1", trust=False)
        self.assertEqual(run.status, 1, run.describe())
        self.assertIn("could not connect to 127.0.0.1", run.err)


@pd.require_probe
class CertificateTest(TlsCase):

    def server(self, cert):
        return self.start(VsftpdTlsServer(cert))

    def test_untrusted_certificate_is_refused_unless_its_fingerprint_is_given(self):
        server = self.server(self.cert)
        url = "ftpes://127.0.0.1:%d" % server.port
        run = self.probe(url, "ls", "", trust=False)
        self.assertEqual(run.status, 1, run.describe())
        self.assertIn("CERTIFICATE fingerprint: " + self.cert.fingerprint, run.lines)
        self.assertIn("CERTIFICATE reason: self-signed certificate", run.lines)
        self.assertIn("was refused: self-signed certificate", run.err)
        self.assertNotIn("USER anonymous", run.commands, "nothing is sent before the certificate is accepted")
        # Hex with or without colons, in any case.
        for written in (self.cert.fingerprint, self.cert.fingerprint.replace(":", "").lower()):
            with self.subTest(fingerprint=written):
                run = pd.run_probe("--log", "--trust", written, url, "ls", "")
                self.ok(run)
        other = Certificate(self.certs / "other")
        run = self.probe(url, "ls", "", cert=other)
        self.assertEqual(run.status, 1, run.describe())
        self.assertIn("not the one given with --trust", run.err)

    def test_a_certificate_the_trust_store_accepts_for_the_host_passes_silently(self):
        # The system's trust store, as OpenSSL finds it, holds the test's CA.
        ca = Certificate(self.certs / "ca", name="ca", cn="Brisendal test CA", is_ca=True)
        env = {"SSL_CERT_FILE": str(ca.cert), "BRISENDAL_DRIVES": "C=%s" % self.drive}
        for san, silent, reason in (("IP:127.0.0.1", True, None),
                                    ("DNS:elsewhere.example", False, "IP address mismatch")):
            with self.subTest(san=san):
                server = self.server(Certificate(self.certs / san.replace(":", "-"), ca=ca, san=san))
                run = pd.run_probe("--log", "ftpes://127.0.0.1:%d" % server.port, "ls", "", env=env)
                if silent:
                    self.ok(run)
                    self.assertFalse(any(l.startswith("DIALOG: ") for l in run.lines), run.describe())
                else:
                    self.assertEqual(run.status, 1, run.describe())
                    self.assertIn("CERTIFICATE reason: " + reason, run.lines)
                    self.assertIn("CERTIFICATE issuer: O=Brisendal tests, CN=Brisendal test CA", run.lines)
                server.stop()

    def test_always_trust_is_kept_and_a_changed_certificate_is_refused(self):
        store = self.drive / "profile" / "Brisendal.trust"
        store.parent.mkdir()
        server = self.server(self.cert)
        url = "ftpes://127.0.0.1:%d" % server.port
        run = self.probe("--trust-file", store, url)
        self.ok(run)
        self.assertEqual(stat.S_IMODE(os.stat(store).st_mode), 0o600)
        self.assertIn("127.0.0.1:%d %s" % (server.port, self.cert.fingerprint), store.read_text())
        # Trusted before: no question any more.
        run = self.probe("--trust-file", store, url, "ls", "", trust=False)
        self.ok(run)
        self.assertFalse(any(l.startswith("DIALOG: ") for l in run.lines), run.describe())
        # The server now shows another certificate on the same host and port.
        server.stop()
        new = Certificate(self.certs / "new")
        server.certificate = new
        server.start()
        # It listens on another port now: the entry kept for the old one
        # is moved to it (the host and port the certificate was trusted for).
        old_port = int(url.rsplit(":", 1)[1])
        url = "ftpes://127.0.0.1:%d" % server.port
        store.write_text(store.read_text().replace("127.0.0.1:%d " % old_port, "127.0.0.1:%d " % server.port))
        for trust in (False, True):   # the old fingerprint given again does not help
            with self.subTest(trust_old=trust):
                run = self.probe("--trust-file", store, url, "ls", "", trust=trust)
                self.assertEqual(run.status, 1, run.describe())
                self.assertIn("the certificate has changed since you trusted it", run.err)
                self.assertIn(self.cert.fingerprint, run.err)
        # Only the user's explicit word for the new one lets it in.
        run = self.probe("--trust-file", store, url, "ls", "", cert=new)
        self.ok(run)
        self.assertIn(new.fingerprint, store.read_text())


@pd.require_probe
class PyftpdlibTlsTest(TlsCase):

    def test_user_login_transfers_in_both_modes(self):
        server = self.start(PyftpdlibTlsServer(self.cert, anonymous=False))
        server.root.joinpath("a.txt").write_bytes(CONTENT)
        url = "ftpes://user:secret@127.0.0.1:%d" % server.port
        for mode in MODES:
            with self.subTest(mode=mode):
                (self.drive / mode).mkdir()
                (self.drive / mode / "b.txt").write_bytes(CONTENT[:1000])
                run = self.probe(*pd.mode_options(mode), url, "get", "a.txt", "c:/" + mode, "--",
                                 "put", "c:/%s/b.txt" % mode, "", "--", "ls", "")
                self.ok(run)
                self.secured_once(run)
                self.assertEqual((self.drive / mode / "a.txt").read_bytes(), CONTENT)
                self.assertEqual((server.root / "b.txt").read_bytes(), CONTENT[:1000])
                self.assertIn(("F", "b.txt"), run.names())
                (server.root / "b.txt").unlink()

    def test_data_connection_cut_before_close_notify_fails(self):
        server = self.start(PyftpdlibTlsServer(self.cert, cut_data="files", anonymous=False))
        server.root.joinpath("a.txt").write_bytes(CONTENT)
        url = "ftpes://user:secret@127.0.0.1:%d" % server.port
        for mode in MODES:
            with self.subTest(mode=mode):
                (self.drive / mode).mkdir()
                run = self.probe(*pd.mode_options(mode), url, "get", "a.txt", "c:/" + mode)
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(run.reply_to("RETR /a.txt"), "226 Transfer complete.", run.describe())
                self.assertTrue(any("Data connection cut before the end of its secure session" in m
                                    for m in run.messages), run.describe())
        # Nothing says all the bytes came: the file failed, and what came is
        # kept only as the beginning a resume continues from.
        for mode in MODES:
            kept = self.drive / mode / "a.txt"
            self.assertTrue(CONTENT.startswith(kept.read_bytes()), mode)

    def test_listing_cut_before_close_notify_fails(self):
        server = self.start(PyftpdlibTlsServer(self.cert, cut_data="after-first", anonymous=False))
        server.root.joinpath("a.txt").write_bytes(b"x")
        run = self.probe("--passive", "ftpes://user:secret@127.0.0.1:%d" % server.port, "ls", "")
        self.assertEqual(run.status, 1, run.describe())
        self.assertEqual(run.reply_to(run.listing_command()), "226 Transfer complete.", run.describe())
        self.assertEqual(run.entries, [], "a listing that may be cut short is not shown")
        self.assertTrue(any(m.startswith("Failed to explore folder") and
                            "Data connection cut before the end of its secure session" in m
                            for m in run.messages), run.describe())

    def test_a_server_that_will_not_encrypt_the_data_fails_the_connect(self):
        server = self.start(PyftpdlibTlsServer(self.cert, required=False, anonymous=False, refuse_prot=True))
        for url in ("ftpes://user:secret@127.0.0.1:%d", "ftp://user:secret@127.0.0.1:%d"):
            with self.subTest(url=url):
                run = self.probe("--try-tls" if url.startswith("ftp:") else "--log", url % server.port)
                self.assertEqual(run.status, 1, run.describe())
                self.assertTrue(any("refused to encrypt the data connections" in m for m in run.messages),
                                run.describe())
                self.assertFalse({"LIST", "MLSD"} & set(run.commands), "no data connection is made")

    def test_data_sent_in_the_clear_after_prot_p_fails_the_connect_saying_so(self):
        # The server agrees to PROT P and then sends the login folder's
        # listing unencrypted: the connect fails with that reason, in its
        # box and on ftpprobe's line, and not as a login folder that could
        # not be read.
        server = self.start(PyftpdlibTlsServer(self.cert, required=False, anonymous=False, clear_data=True))
        server.root.joinpath("a.txt").write_bytes(b"x")
        url = "ftpes://user:secret@127.0.0.1:%d" % server.port
        for mode in MODES:
            with self.subTest(mode=mode):
                run = self.probe(*pd.mode_options(mode), url, "ls", "")
                self.assertEqual(run.status, 1, run.describe())
                self.assertEqual(run.reply_to("PROT P")[:3], "200", run.describe())
                self.assertEqual(len(run.messages), 1, run.describe())
                lines = run.messages[0].splitlines()
                self.assertEqual(lines[0], "Failed to connect!", run.describe())
                self.assertIn("The server sent the data without encryption, though it had agreed to "
                              "encrypt it (PROT P)", lines, run.describe())
                self.assertIn("the server sent the data without encryption", run.err.lower())
                self.assertNotIn("login folder could not be read", run.err)
                self.assertNotIn(("F", "a.txt"), run.names())

    def test_bare_host_takes_tls_when_offered(self):
        server = self.start(PyftpdlibTlsServer(self.cert, anonymous=False))
        server.root.joinpath("a.txt").write_bytes(b"x")
        run = self.probe("--try-tls", "ftp://user:secret@127.0.0.1:%d" % server.port, "ls", "")
        self.ok(run)
        self.secured_once(run)
        self.assertEqual(run.commands[:7], ["AUTH TLS", "USER user", "PASS XXXXXX", "FEAT", "OPTS UTF8 ON",
                                            "PBSZ 0", "PROT P"])
        self.assertIn(("F", "a.txt"), run.names())

    def test_a_server_that_refuses_auth_tls(self):
        server = self.start(PyftpdlibServer(anonymous=False))
        server.root.joinpath("a.txt").write_bytes(b"plain")
        plain = "ftp://user:secret@127.0.0.1:%d" % server.port
        # A bare host tries TLS and falls back, saying so.
        run = self.probe("--try-tls", plain, "ls", "", trust=False)
        self.ok(run)
        self.assertEqual(run.commands[:2], ["AUTH TLS", "USER user"], run.describe())
        self.assertIn("The connection is not encrypted: the server refused AUTH TLS.", run.texts)
        self.assertIn(("F", "a.txt"), run.names())
        # ftp:// is plain only; ftpes:// requires TLS.
        run = self.probe(plain, "ls", "", trust=False)
        self.ok(run)
        self.assertNotIn("AUTH TLS", run.commands)
        run = self.probe(plain.replace("ftp://", "ftpes://"), "ls", "", trust=False)
        self.assertEqual(run.status, 1, run.describe())
        self.assertNotIn("USER user", run.commands)
        self.assertTrue(any("refused to secure the connection (AUTH TLS)" in m for m in run.messages),
                        run.describe())

    def test_proxy_logins_do_not_take_tls(self):
        run = self.probe("--firewall", "3", "--proxy", "127.0.0.1:9", "ftpes://127.0.0.1:21", trust=False)
        self.assertEqual(run.status, 1, run.describe())
        self.assertTrue(any("cannot be made through a proxy login" in m for m in run.messages), run.describe())


class Relay:
    """A TCP relay on 127.0.0.2 to the server on 127.0.0.1, keeping every byte
    that passes: the control port and every passive port of the server, and
    the active data connections that the server sends to the listener
    active_listener (made before the server starts, which must know its port):
    each begins with the client's port in two bytes, and the relay connects
    to the client there from 127.0.0.2 (the address the client sees its
    server at)."""

    def __init__(self, control_port, data_ports, active_listener):
        self.captured = bytearray()
        self.stop_event = threading.Event()
        self.listeners = []
        try:
            for port in [control_port] + list(data_ports):
                s = socket.socket()
                self.listeners.append((s, port))
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                s.bind(("127.0.0.2", 0 if port == control_port else port))
                s.listen(8)
        except OSError:
            for s, _ in self.listeners:
                s.close()
            raise
        self.port = self.listeners[0][0].getsockname()[1]
        self.active = active_listener
        self.active_connections = 0
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    @staticmethod
    def make_active_listener():
        s = socket.socket()
        s.bind(("127.0.0.2", 0))
        s.listen(8)
        return s

    def accept_active(self):
        from_server, _ = self.active.accept()
        from_server.settimeout(10)
        header = b""
        while len(header) < 2:
            part = from_server.recv(2 - len(header))
            if not part:
                from_server.close()
                return None
            header += part
        to_client = socket.create_connection(("127.0.0.1", int.from_bytes(header, "big")), timeout=10,
                                             source_address=("127.0.0.2", 0))
        from_server.settimeout(None)
        self.active_connections += 1
        return from_server, to_client

    def run(self):
        pairs = {}
        listening = {s: port for s, port in self.listeners}
        while not self.stop_event.is_set():
            ready, _, _ = select.select(list(listening) + [self.active] + list(pairs), [], [], 0.1)
            for s in ready:
                if s is self.active:
                    pair = self.accept_active()
                    if pair:
                        pairs[pair[0]], pairs[pair[1]] = pair[1], pair[0]
                    continue
                if s in listening:
                    client, _ = s.accept()
                    upstream = socket.create_connection(("127.0.0.1", listening[s]), timeout=10)
                    pairs[client], pairs[upstream] = upstream, client
                    continue
                if s not in pairs:
                    continue
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b""
                other = pairs[s]
                if data:
                    self.captured += data
                    try:
                        other.sendall(data)
                        continue
                    except OSError:
                        pass
                for x in (s, other):
                    pairs.pop(x, None)
                    x.close()
        for s in list(listening) + [self.active] + list(pairs):
            s.close()

    def close(self):
        self.stop_event.set()
        self.thread.join(10)


@pd.require_probe
class NothingInTheClearTest(TlsCase):
    """Every byte between ftpprobe and the server, through a relay, in
    passive and in active mode: the password and the file contents never
    pass in the clear (and a plain session, for comparison, shows both)."""

    PASSWORD = "Pa55-word-xyz"

    def setUp(self):
        super().setUp()
        # pyftpdlib's user "user" has the password given to the server.
        self.addCleanup(setattr, PyftpdlibServer, "PASSWORD", PyftpdlibServer.PASSWORD)
        PyftpdlibServer.PASSWORD = self.PASSWORD

    def capture(self, scheme, mode):
        # The relay takes the server's passive ports on 127.0.0.2; one that
        # another program holds there (they lie among the ephemeral ports)
        # sends the server and the relay round again on another run.
        for attempt in range(5):
            active = Relay.make_active_listener()
            server = self.start(PyftpdlibTlsServer(self.cert, required=scheme != "ftp", anonymous=False,
                                                   active_via=active.getsockname()[1]))
            try:
                relay = Relay(server.port, range(server.pasv_range[0], server.pasv_range[1] + 1), active)
                break
            except OSError as e:
                if e.errno != errno.EADDRINUSE or attempt == 4:
                    raise
                active.close()
                server.stop()
        self.addCleanup(relay.close)
        server.root.joinpath("down.txt").write_bytes(CONTENT)
        (self.drive / "up.txt").write_bytes(CONTENT[::-1])
        (self.drive / "down.txt").unlink(missing_ok=True)
        url = "%s://user:%s@127.0.0.2:%d" % (scheme, self.PASSWORD, relay.port)
        mode_args = ["--passive"] if mode == "passive" else []
        run = self.probe(*mode_args, url, "get", "down.txt", "c:/", "--", "put", "c:/up.txt", "", "--",
                         "ls", "", trust=scheme != "ftp")
        self.ok(run)
        self.assertEqual((self.drive / "down.txt").read_bytes(), CONTENT)
        self.assertEqual(server.root.joinpath("up.txt").read_bytes(), CONTENT[::-1])
        # The data connections (the login folder's listing, the download,
        # the upload, the listing) went through the relay in either mode.
        if mode == "active":
            self.assertGreaterEqual(relay.active_connections, 4, run.describe())
        return bytes(relay.captured)

    def test_relay_sees_no_password_and_no_content_in_either_mode(self):
        for mode in MODES:
            with self.subTest(mode=mode):
                seen = self.capture("ftpes", mode)
                self.assertGreater(len(seen), 2 * len(CONTENT), "the relay carried both transfers")
                for secret in (self.PASSWORD.encode(), b"PASS ", b"USER user", b"secret file content",
                               CONTENT[::-1][:40], b"down.txt", b"up.txt"):
                    self.assertNotIn(secret, seen)
                seen = self.capture("ftp", mode)
                for secret in (self.PASSWORD.encode(), b"secret file content", CONTENT[::-1][:40], b"up.txt"):
                    self.assertIn(secret, seen, "the relay sees a plain session")


if __name__ == "__main__":
    unittest.main()
