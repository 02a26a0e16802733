"""FTP over TLS servers for the integration tests and the benchmark, on
loopback, with certificates made at test time by openssl:

  Certificate        a self-signed certificate and its key (PEM), made with
                     "openssl req"; .fingerprint is its SHA-256 as openssl
                     prints it ("AB:CD:...").
  VsftpdTlsServer    Debian's vsftpd with ssl_enable: explicit TLS (AUTH TLS)
                     or, with implicit=True, implicit TLS; anonymous logins
                     and data connections must be encrypted, and data
                     connections must resume the control connection's TLS
                     session (require_ssl_reuse).
  PyftpdlibTlsServer pyftpdlib's TLS handler (explicit); required=True refuses
                     what is not encrypted; cut_data="files" ends every
                     download's data connection without close_notify (and
                     still answers 226); "after-first" every data connection
                     that sends, after the first one; refuse_prot=True
                     answers PROT with 534; clear_data=True agrees to
                     PROT P and sends the data in the clear all the same
                     (with required=False); active_via=PORT sends active
                     data connections through a relay on 127.0.0.2:PORT
                     (see run_pyftpdlib.py).
"""
import socket
import ssl
import subprocess
import time
from pathlib import Path

from ftpservers import HOST, START_TIMEOUT, PyftpdlibServer, ServerError, VsftpdServer, wait_for_greeting


def openssl(*args):
    subprocess.run(["openssl"] + [str(a) for a in args], check=True, capture_output=True, timeout=60)


class Certificate:
    """Self-signed, or with ca= signed by that CA (a Certificate made with
    is_ca=True). san names the hosts it is for."""

    def __init__(self, folder, name="server", cn="127.0.0.1", days=30, san="IP:127.0.0.1,DNS:localhost",
                 ca=None, is_ca=False):
        folder = Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        self.key = folder / (name + ".key")
        self.cert = folder / (name + ".crt")
        self.pem = folder / (name + ".pem")  # certificate and key in one file
        subject = "/O=Brisendal tests/CN=%s" % cn
        if ca is None:
            extra = ["-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"] if is_ca else ["-addext", "subjectAltName=" + san]
            openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", days, "-subj", subject,
                    *extra, "-keyout", self.key, "-out", self.cert)
        else:
            csr = folder / (name + ".csr")
            ext = folder / (name + ".ext")
            ext.write_text("subjectAltName=%s\nbasicConstraints=CA:FALSE\n" % san)
            openssl("req", "-newkey", "rsa:2048", "-nodes", "-sha256", "-subj", subject, "-keyout", self.key,
                    "-out", csr)
            openssl("x509", "-req", "-in", csr, "-CA", ca.cert, "-CAkey", ca.key, "-CAcreateserial",
                    "-days", days, "-sha256", "-extfile", ext, "-out", self.cert)
        self.pem.write_bytes(self.cert.read_bytes() + self.key.read_bytes())
        out = subprocess.run(["openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in",
                              str(self.cert)], check=True, capture_output=True, text=True,
                             timeout=30).stdout
        self.fingerprint = out.strip().split("=", 1)[1].upper()


def wait_for_tls_greeting(port, proc, timeout=START_TIMEOUT):
    """The greeting of an implicit TLS server, read through TLS."""
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        if proc is not None and proc.poll() is not None:
            raise ServerError("server exited with status %d before greeting" % proc.returncode)
        try:
            with socket.create_connection((HOST, port), timeout=2.0) as raw:
                with context.wrap_socket(raw) as s:
                    if s.recv(1024).startswith(b"220"):
                        return
        except (OSError, ssl.SSLError) as e:
            last = str(e)
        time.sleep(0.05)
    raise ServerError("no TLS greeting on port %d (%s)" % (port, last))


class VsftpdTlsServer(VsftpdServer):
    name = "vsftpd-tls"

    def __init__(self, certificate, implicit=False, rate=0):
        super().__init__(rate)
        self.certificate = certificate
        self.implicit = implicit

    def _command(self, base):
        argv = super()._command(base)
        conf = Path(argv[-1])
        conf.write_text(conf.read_text() + "\n".join([
            "",
            "ssl_enable=YES",
            "implicit_ssl=%s" % ("YES" if self.implicit else "NO"),
            "allow_anon_ssl=YES",
            "force_anon_logins_ssl=YES",
            "force_anon_data_ssl=YES",
            "require_ssl_reuse=YES",
            "ssl_ciphers=HIGH",
            "rsa_cert_file=%s" % self.certificate.cert,
            "rsa_private_key_file=%s" % self.certificate.key,
            ""]))
        return argv

    def _wait_ready(self):
        if self.implicit:
            wait_for_tls_greeting(self.port, self.proc)
        else:
            wait_for_greeting(self.port, self.proc)


class PyftpdlibTlsServer(PyftpdlibServer):
    name = "pyftpdlib-tls"

    def __init__(self, certificate, required=True, cut_data=None, anonymous=True, refuse_prot=False,
                 active_via=None, clear_data=False):
        super().__init__(anonymous)
        self.clear_data = clear_data
        self.active_via = active_via
        self.refuse_prot = refuse_prot
        self.certificate = certificate
        self.required = required
        self.cut_data = cut_data

    def _command(self, base):
        argv = super()._command(base) + ["--certfile", str(self.certificate.pem)]
        if self.required:
            argv.append("--tls-required")
        if self.cut_data:
            argv += ["--cut-data", self.cut_data]
        if self.refuse_prot:
            argv.append("--refuse-prot")
        if self.clear_data:
            argv.append("--clear-data")
        if self.active_via:
            argv += ["--active-via", str(self.active_via)]
        return argv
