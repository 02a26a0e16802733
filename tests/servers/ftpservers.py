"""Real FTP servers for the integration tests and the benchmark.

Each server runs on a free loopback port (127.0.0.1) with a temporary root of
its own, is started with start() (or as a context manager) and stopped with
stop(). Every wait is bounded; stop() kills what it started and is safe to
call twice, so tests call it from tearDown/addCleanup.

  PyftpdlibServer  Debian's python3-pyftpdlib (run_pyftpdlib.py): user
                   "user"/"secret" with all rights on the root, anonymous
                   with read access and write access in the "pub" subfolder.
  VsftpdServer     Debian's vsftpd with vsftpd.conf.in, in the foreground:
                   anonymous only, writable root (see the config's comment).
  ProftpdServer    Debian's ProFTPD (unpacked by scripts/deps.sh) with
                   proftpd.conf.in, in the foreground: user "user"/"secret"
                   on the root; lists symbolic links as links in MLSD, with
                   their targets (slink=True) or without.
  ExternalServer   the server named by BRISENDAL_TEST_FTP
                   (ftp://user:pass@host:port/writable-folder); nothing is
                   started; each test works in a fresh subfolder of the
                   writable folder, made and removed through ftplib.

A Target is one login on one server: its credentials, the folder the test
may write in (relative to the login folder, so it can be the URL's initial
folder), the server's name for the login folder (what PWD answers), and
fixture helpers that work on disk for our own servers and over FTP for an
external one.
"""
import ftplib
import grp
import io
import os
import pwd
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.parse
import uuid
from pathlib import Path

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"          # pyftpdlib is importable only from Debian's python
VSFTPD = "/usr/sbin/vsftpd"
# Where scripts/deps.sh unpacks Debian's proftpd-core.
PROFTPD = os.path.join(os.environ.get("BRISENDAL_PROFTPD_DIR", "/opt/brisendal/proftpd"), "usr/sbin/proftpd")
HOST = "127.0.0.1"

START_TIMEOUT = 15.0                 # seconds to wait for a server's greeting
STOP_TIMEOUT = 5.0                   # seconds to wait for a server to exit after SIGTERM


class ServerError(RuntimeError):
    pass


HOST6 = "::1"


def family_of(host):
    return socket.AF_INET6 if ":" in host else socket.AF_INET


def free_port(host=HOST):
    """A TCP port on host (127.0.0.1 or ::1) that nothing listens on right now."""
    with socket.socket(family_of(host), socket.SOCK_STREAM) as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def ipv6_loopback_works():
    """Whether this machine can listen on and connect to ::1 (None), or
    the reason it cannot (a text for the skip message)."""
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as srv:
            srv.bind((HOST6, 0))
            srv.listen(1)
            with socket.create_connection((HOST6, srv.getsockname()[1]), timeout=2.0):
                pass
        return None
    except OSError as e:
        return "IPv6 loopback (::1) does not work on this machine: %s" % e


# Ports below the system's ephemeral range (32768 and up): connections and
# port-0 listeners (a client's active-mode data port) never get these, so a
# passive port announced by one test's server is never another program's.
FIXED_PORTS = (10000, 32000)


def passive_range(count=40):
    """A random run of ports for passive data connections. The servers skip
    ports that are busy, so a collision costs nothing but a retry."""
    base = random.randrange(FIXED_PORTS[0], FIXED_PORTS[1] - count)
    return base, base + count - 1


def wait_for_greeting(port, proc=None, timeout=START_TIMEOUT, host=HOST):
    """Connects until the server sends a complete 220 greeting line."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        if proc is not None and proc.poll() is not None:
            raise ServerError("server exited with status %d before greeting" % proc.returncode)
        try:
            with socket.create_connection((host, port), timeout=2.0) as s:
                data = b""
                while b"\n" not in data and len(data) < 4096:
                    chunk = s.recv(1024)
                    if not chunk:
                        break
                    data += chunk
                if data.startswith(b"220"):
                    return
                last_error = "unexpected greeting %r" % data
        except OSError as e:
            last_error = str(e)
        time.sleep(0.05)
    raise ServerError("no greeting on port %d within %.0f s (%s)" % (port, timeout, last_error))


class Target:
    """One login on one server, as the tests use it."""

    def __init__(self, server, user, password, work, login_path):
        self.server = server
        self.user = user              # None: anonymous (no user in the URL)
        self.password = password
        self.work = work              # writable folder, relative to the login folder ("" = login folder)
        self.login_path = login_path  # the login folder as the server reports it (PWD), without trailing "/"

    @property
    def anonymous(self):
        return self.user is None

    def url(self, initial=None):
        """ftp:// URL of this login. initial (relative to the login folder)
        becomes the initial folder, written as the absolute path the
        server knows it by, since the client sends it as written."""
        auth = ""
        if self.user is not None:
            auth = urllib.parse.quote(self.user, safe="")
            if self.password is not None:
                auth += ":" + urllib.parse.quote(self.password, safe="")
            auth += "@"
        host = self.server.host
        if ":" in host:
            host = "[%s]" % host
        url = "ftp://%s%s:%d" % (auth, host, self.server.port)
        if initial:
            url += urllib.parse.quote(self.remote(initial), safe="/")
        return url

    def remote(self, rel="", initial=""):
        """The path a command carries for rel, relative to the login folder
        the client learned: the server's login folder, the initial folder
        the client entered (if any), rel; the root alone is "/"."""
        path = "/".join(p for p in (self.login_path, initial, rel) if p)
        if self.login_path == "" and path and not path.startswith("/"):
            path = "/" + path
        return path or "/"

    def join(self, *parts):
        """parts joined with "/", empty parts left out."""
        return "/".join(p for p in parts if p)

    # Fixtures, relative to the login folder.
    def make_file(self, rel, data=b""):
        self.server.fs_make_file(self, rel, data)

    def make_dir(self, rel):
        self.server.fs_make_dir(self, rel)

    def exists(self, rel):
        return self.server.fs_exists(self, rel)

    def is_dir(self, rel):
        return self.server.fs_is_dir(self, rel)

    def disk(self, rel=""):
        """The file on disk (our own servers only; None for an external one)."""
        return self.server.fs_disk(self, rel)


class LocalServer:
    """Base of the servers we start ourselves on a temporary root."""

    name = "local"
    supports_symlinks = True
    supports_user_login = True
    supports_anonymous = True

    def __init__(self, rate=0, host=HOST):
        self.rate = rate              # bytes per second on data connections; 0: no limit
        self.host = host              # 127.0.0.1, or ::1 for IPv6
        self.port = None
        self.proc = None
        self._tmp = None
        self.root = None
        self.log_file = None

    # Lifecycle.
    def start(self):
        self._tmp = tempfile.mkdtemp(prefix="brisendal-%s-" % self.name)
        base = Path(self._tmp)
        self.root = (base / "root").resolve()
        self.root.mkdir()
        self.log_file = base / "server.log"
        last = None
        for _attempt in range(3):          # a port taken between probe and bind: try another
            self.port = free_port(self.host)
            argv = self._command(base)
            with open(base / "stdout", "ab") as out:
                self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out,
                                             stderr=subprocess.STDOUT,
                                             start_new_session=True)
            try:
                self._wait_ready()
                return self
            except ServerError as e:
                last = e
                self._kill()
        self.stop()
        raise ServerError("%s did not start: %s\n%s" % (self.name, last, self.output()))

    def _wait_ready(self):
        wait_for_greeting(self.port, self.proc, host=self.host)

    def stop(self):
        self._kill()
        if self._tmp:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None

    def _kill(self):
        proc, self.proc = self.proc, None
        if proc is None:
            return
        if proc.poll() is None:
            try:
                os.killpg(proc.pid, signal.SIGTERM)   # the server and its session processes
            except ProcessLookupError:
                pass
            try:
                proc.wait(STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait(STOP_TIMEOUT)
        else:
            # vsftpd's session processes may outlive the listener.
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass

    def output(self):
        if not self._tmp:
            return ""
        text = ""
        for name in ("stdout", "server.log"):
            p = Path(self._tmp) / name
            if p.exists():
                text += p.read_text(errors="replace")[-4000:]
        return text

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    # Fixtures on disk.
    def fs_disk(self, target, rel=""):
        # The login folder of every login on our servers is the root.
        return self.root / rel if rel else self.root

    def fs_make_file(self, target, rel, data=b""):
        p = self.fs_disk(target, rel)
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data)

    def fs_make_dir(self, target, rel):
        self.fs_disk(target, rel).mkdir(parents=True, exist_ok=True)

    def fs_exists(self, target, rel):
        return os.path.lexists(self.fs_disk(target, rel))

    def fs_is_dir(self, target, rel):
        return self.fs_disk(target, rel).is_dir()


class PyftpdlibServer(LocalServer):
    """With anonymous=False the root holds only what the test puts there
    (no anonymous write folder) and only the user can log in."""
    name = "pyftpdlib"
    USER, PASSWORD, ANON_DIR = "user", "secret", "pub"

    def __init__(self, anonymous=True, rate=0, host=HOST, reply_delay_ms=0):
        super().__init__(rate, host)
        self.anonymous = anonymous
        self.reply_delay_ms = reply_delay_ms   # every reply this late (benchmarks)

    def _command(self, base):
        lo, hi = passive_range()
        self.pasv_range = (lo, hi)
        return [PYTHON, str(HERE / "run_pyftpdlib.py"), "--root", str(self.root),
                "--port", str(self.port), "--pasv-min", str(lo), "--pasv-max", str(hi),
                "--anon-dir", self.ANON_DIR if self.anonymous else "", "--user", self.USER,
                "--password", self.PASSWORD, "--rate", str(self.rate),
                "--reply-delay", str(self.reply_delay_ms), "--log", str(self.log_file), "--host", self.host]

    def targets(self):
        # pyftpdlib shows its virtual root as "/": the login folder's path is empty.
        found = {"user": Target(self, self.USER, self.PASSWORD, "", "")}
        if self.anonymous:
            found["anonymous"] = Target(self, None, None, self.ANON_DIR, "")
        return found


class VsftpdServer(LocalServer):
    name = "vsftpd"
    supports_user_login = False     # local users need real accounts (see vsftpd.conf.in)

    def _command(self, base):
        lo, hi = passive_range()
        empty = base / "empty"
        empty.mkdir(exist_ok=True)
        text = (HERE / "vsftpd.conf.in").read_text()
        ipv6 = ":" in self.host
        listen = ("listen=NO\nlisten_ipv6=YES\nlisten_address6=%s" % self.host if ipv6 else
                  "listen=YES\nlisten_ipv6=NO\nlisten_address=%s" % self.host)
        for key, value in {"LISTEN": listen, "PORT": self.port, "ROOT": self.root, "PASV_MIN": lo,
                           "PASV_MAX": hi, "EMPTY_DIR": empty,
                           "LOG_FILE": self.log_file, "MAX_RATE": self.rate}.items():
            text = text.replace("@%s@" % key, str(value))
        conf = base / "vsftpd.conf"
        conf.write_text(text)
        return [VSFTPD, str(conf)]

    def targets(self):
        # Without chroot the anonymous login folder is the real path of the root.
        return {"anonymous": Target(self, None, None, "", str(self.root))}


class ProftpdServer(LocalServer):
    """MLSD shows a symbolic link as "type=OS.unix=slink:TARGET" with
    slink=True, as "type=OS.unix=symlink" without a target otherwise."""
    name = "proftpd"
    supports_anonymous = False
    USER, PASSWORD = "user", "secret"

    def __init__(self, slink=True):
        super().__init__()
        self.slink = slink

    @staticmethod
    def available():
        return os.access(PROFTPD, os.X_OK)

    def _command(self, base):
        lo, hi = passive_range()
        fields = {"PORT": self.port, "PASV_MIN": lo, "PASV_MAX": hi, "DIR": base,
                  "LOG_FILE": self.log_file, "ROOT": self.root, "UID": os.getuid(), "GID": os.getgid(),
                  "SERVER_USER": pwd.getpwuid(os.getuid()).pw_name,
                  "SERVER_GROUP": grp.getgrgid(os.getgid()).gr_name,
                  "FACTS_OPTIONS": "FactsOptions UseSlink" if self.slink else ""}

        def fill(name):
            text = (HERE / name).read_text()
            for key, value in fields.items():
                text = text.replace("@%s@" % key, str(value))
            return text
        (base / "proftpd.passwd").write_text(
            "".join(l + "\n" for l in fill("proftpd.passwd.in").splitlines() if not l.startswith("#")))
        os.chmod(base / "proftpd.passwd", 0o600)
        (base / "proftpd.group").write_text("%s:x:%d:\n" % (fields["SERVER_GROUP"], os.getgid()))
        conf = base / "proftpd.conf"
        conf.write_text(fill("proftpd.conf.in"))
        return [PROFTPD, "-n", "-q", "-c", str(conf)]

    def targets(self):
        # Without chroot the login folder is the real path of the root.
        return {"user": Target(self, self.USER, self.PASSWORD, "", str(self.root))}


class ExternalServer:
    """The server of BRISENDAL_TEST_FTP; the tests do not start or stop it."""

    name = "external"
    supports_symlinks = False
    supports_user_login = True
    supports_anonymous = False
    ENV = "BRISENDAL_TEST_FTP"

    def __init__(self, url=None):
        url = url or os.environ.get(self.ENV, "")
        u = urllib.parse.urlsplit(url)
        if u.scheme != "ftp" or not u.hostname:
            raise ServerError("%s must be ftp://user:pass@host:port/folder" % self.ENV)
        self.host = u.hostname
        self.port = u.port or 21
        self.user = urllib.parse.unquote(u.username or "anonymous")
        self.password = urllib.parse.unquote(u.password or "")
        self.base = urllib.parse.unquote(u.path.lstrip("/")).rstrip("/")
        self.sub = None
        self.login_path = None
        self.root = None

    @classmethod
    def configured(cls):
        return bool(os.environ.get(cls.ENV))

    def _ftp(self):
        ftp = ftplib.FTP()
        ftp.connect(self.host, self.port, timeout=30)
        ftp.login(self.user, self.password)
        return ftp

    def start(self):
        with self._ftp() as ftp:
            pwd = ftp.pwd().rstrip("/")
            self.login_path = pwd
            self.sub = "/".join(p for p in (self.base, "brisendal-%s" % uuid.uuid4().hex[:12]) if p)
            ftp.mkd(self._abs(self.sub))
        return self

    def stop(self):
        if self.sub is None:
            return
        try:
            with self._ftp() as ftp:
                self._remove_tree(ftp, self._abs(self.sub))
        except ftplib.all_errors:
            pass
        self.sub = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    def _abs(self, rel):
        return (self.login_path + "/" + rel) if rel else (self.login_path or "/")

    def _remove_tree(self, ftp, path, depth=0):
        if depth > 32:
            return
        try:
            ftp.delete(path)
            return
        except ftplib.all_errors:
            pass
        try:
            names = ftp.nlst(path)
        except ftplib.all_errors:
            names = []
        for n in names:
            base = n.rstrip("/").rsplit("/", 1)[-1]
            if base in (".", "..", ""):
                continue
            self._remove_tree(ftp, path + "/" + base, depth + 1)
        try:
            ftp.rmd(path)
        except ftplib.all_errors:
            pass

    def targets(self):
        return {"user": Target(self, self.user, self.password, self.sub, self.login_path)}

    def fs_disk(self, target, rel=""):
        return None

    def fs_make_file(self, target, rel, data=b""):
        parent = rel.rpartition("/")[0]
        if parent:
            self.fs_make_dir(target, parent)
        with self._ftp() as ftp:
            ftp.storbinary("STOR " + self._abs(rel), io.BytesIO(data))

    def fs_make_dir(self, target, rel):
        with self._ftp() as ftp:
            path = ""
            for part in rel.split("/"):
                path = path + "/" + part if path else part
                try:
                    ftp.mkd(self._abs(path))
                except ftplib.error_perm:
                    pass

    def fs_exists(self, target, rel):
        parent, _, name = rel.rpartition("/")
        with self._ftp() as ftp:
            try:
                names = ftp.nlst(self._abs(parent))
            except ftplib.error_perm:
                return False
        return name in {n.rstrip("/").rsplit("/", 1)[-1] for n in names}

    def fs_is_dir(self, target, rel):
        with self._ftp() as ftp:
            try:
                ftp.cwd(self._abs(rel))
                return True
            except ftplib.error_perm:
                return False


SERVER_KINDS = {"pyftpdlib": PyftpdlibServer, "vsftpd": VsftpdServer}
LOGINS = {"pyftpdlib": ("user", "anonymous"), "vsftpd": ("anonymous",), "proftpd": ("user",),
          "external": ("user",)}


def make_server(kind, login=None, rate=0, host=HOST):
    """A server of kind, not started. With login, one set up for that login
    alone (pyftpdlib's user then has a root without the anonymous folder).
    rate limits its data connections (bytes per second; 0: no limit); host
    is the loopback address it listens on (HOST6 for IPv6)."""
    if kind == "external":
        return ExternalServer()
    if kind == "pyftpdlib":
        return PyftpdlibServer(anonymous=(login != "user"), rate=rate, host=host)
    if kind == "proftpd":
        if rate or host != HOST:
            raise ServerError("the ProFTPD of the tests has no rate limit and listens on %s only" % HOST)
        return ProftpdServer()
    return SERVER_KINDS[kind](rate=rate, host=host)


def server_kinds():
    """Our two real servers, and the external one when BRISENDAL_TEST_FTP is set."""
    kinds = list(SERVER_KINDS)
    if ExternalServer.configured():
        kinds.append("external")
    return kinds
