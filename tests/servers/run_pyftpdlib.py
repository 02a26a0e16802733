#!/usr/bin/python3
"""pyftpdlib server for the integration tests (run with Debian's /usr/bin/python3).

  run_pyftpdlib.py --root DIR --port N [--host 127.0.0.1|::1] --pasv-min A --pasv-max B [--anon-dir pub]
                   [--user user --password secret] [--rate BYTES] [--log FILE] [--ignore-abort]
                   [--reply-delay MS]
                   [--certfile PEM [--tls-required] [--cut-data files|after-first] [--refuse-prot]
                    [--clear-data]]
                   [--active-via PORT]

With --certfile the server speaks FTP over TLS (pyftpdlib's TLS handler,
explicit: AUTH TLS, PBSZ, PROT); --tls-required refuses logins and data
connections that are not encrypted; --cut-data ends data connections
without TLS's close_notify (as a cut by someone on the way looks) and still
answers 226: those of downloads ("files"), or every one sent after the first
data connection of the server ("after-first"); --clear-data answers PROT P
with 200 and sends the data in the clear all the same.

With --active-via the server's active data connections (PORT) go to a relay
of the test on 127.0.0.2:PORT instead of the client: the relay is first told
the client's port (two bytes, big-endian), then connects there itself and
passes every byte on, so that it sees the data of active mode too.

With --ignore-abort ABOR gets no reply and the transfer goes on: a client's
Stop then waits until it breaks the connection.

User "user" (password "secret" unless given) has every permission on DIR.
Anonymous ("anonymous", or "ftp" as many servers also accept) has DIR as home,
may read everywhere and write in DIR/<anon-dir> and below (with --anon-dir ""
there is no anonymous login and DIR holds only what the test puts there).
Listings show symbolic links as "name -> target" (pyftpdlib reads them with
lstat/readlink); CWD into a link works when it resolves inside DIR.
With --reply-delay every reply (the greeting too) goes out MS milliseconds
late, in order, as from a distant server: for the benchmark of folders of
many small files, whose time is round trips.
The process runs until it is killed; the harness stops it.
"""
import argparse
import logging
import os
import struct
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import ActiveDTP, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

ALL_PERMS = "elradfmwMT"


class TestHandler(FTPHandler):
    """Accepts "ftp" as another name of the anonymous user."""
    ignore_abort = False
    # The log (--log) shows listings and transfers as they start too.
    log_cmds_list = FTPHandler.log_cmds_list + ["LIST", "MLSD", "NLST", "RETR", "STOR", "APPE", "REST", "ABOR"]

    def ftp_USER(self, line):
        if line.lower() == "ftp":
            line = "anonymous"
        return FTPHandler.ftp_USER(self, line)

    def ftp_ABOR(self, line):
        if self.ignore_abort:
            return
        return FTPHandler.ftp_ABOR(self, line)


def tls_handler(certfile, required, cut, refuse_prot=False, clear_data=False):
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class CutDTPHandler(TLS_DTPHandler):
        opened = 0

        def __init__(self, sock, cmd_channel):
            TLS_DTPHandler.__init__(self, sock, cmd_channel)
            CutDTPHandler.opened += 1
            self.number = CutDTPHandler.opened

        def close(self):
            # Closed as if the TLS session had never been there: a file
            # sent ("files"), or whatever is sent after the first data
            # connection ("after-first": the login folder's listing ends as
            # it should, later listings are cut).
            sending = not self.receive
            if sending and ((cut == "files" and self.file_obj is not None) or
                            (cut == "after-first" and self.number > 1)):
                self._ssl_established = False
            TLS_DTPHandler.close(self)

    class TestTLSHandler(TLS_FTPHandler):
        def ftp_USER(self, line):
            if line.lower() == "ftp":
                line = "anonymous"
            return TLS_FTPHandler.ftp_USER(self, line)

        def ftp_PROT(self, line):
            if refuse_prot:
                self.respond("534 Data connections stay in the clear here.")
                return
            if clear_data:
                # Agreed, and forgotten: the data connections stay plain.
                TLS_FTPHandler.ftp_PROT(self, line)
                self._prot = False
                return
            return TLS_FTPHandler.ftp_PROT(self, line)

    TestTLSHandler.certfile = certfile
    TestTLSHandler.tls_control_required = required
    TestTLSHandler.tls_data_required = required
    if cut:
        TestTLSHandler.dtp_handler = CutDTPHandler
    return TestTLSHandler


def delayed_replies(handler_cls, seconds):
    class DelayedHandler(handler_cls):
        def respond(self, resp, *args, **kwargs):
            def send():
                if self.connected:
                    handler_cls.respond(self, resp, *args, **kwargs)
            self.ioloop.call_later(seconds, send, _errback=self.handle_error)

    return DelayedHandler


RELAY_HOST = "127.0.0.2"


def relayed_active_dtp(via_port):
    class RelayedActiveDTP(ActiveDTP):
        def __init__(self, ip, port, cmd_channel):
            self.client_port = port
            ActiveDTP.__init__(self, RELAY_HOST, via_port, cmd_channel)

        def handle_connect(self):
            # Before any byte of the data connection (its TLS handshake
            # included): where the relay must go on to.
            self.socket.sendall(struct.pack("!H", self.client_port))
            ActiveDTP.handle_connect(self)

    return RelayedActiveDTP


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--host", default="127.0.0.1", help="address to listen on (::1 for IPv6)")
    ap.add_argument("--pasv-min", type=int, required=True)
    ap.add_argument("--pasv-max", type=int, required=True)
    ap.add_argument("--anon-dir", default="pub",
                    help='anonymous write folder; "" disables anonymous logins')
    ap.add_argument("--user", default="user")
    ap.add_argument("--password", default="secret")
    ap.add_argument("--rate", type=int, default=0,
                    help="bytes per second on data connections, listings included (0: no limit)")
    ap.add_argument("--log")
    ap.add_argument("--certfile", help="certificate and key (PEM): FTP over TLS")
    ap.add_argument("--tls-required", action="store_true")
    ap.add_argument("--cut-data", choices=["files", "after-first"])
    ap.add_argument("--refuse-prot", action="store_true", help="answer PROT with 534")
    ap.add_argument("--clear-data", action="store_true", help="agree to PROT P, send the data in the clear")
    ap.add_argument("--active-via", type=int, help="port of the relay on 127.0.0.2 for active data connections")
    ap.add_argument("--ignore-abort", action="store_true", help="leave ABOR unanswered")
    ap.add_argument("--reply-delay", type=int, default=0, help="milliseconds before each reply")
    args = ap.parse_args()

    root = os.path.realpath(args.root)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, root, perm=ALL_PERMS)
    if args.anon_dir:
        anon_dir = os.path.join(root, args.anon_dir)
        os.makedirs(anon_dir, exist_ok=True)
        authorizer.add_anonymous(root, perm="elr")
        authorizer.override_perm("anonymous", anon_dir, ALL_PERMS, recursive=True)

    if args.log:
        logging.basicConfig(filename=args.log, level=logging.INFO)
    else:
        logging.basicConfig(stream=sys.stderr, level=logging.WARNING)

    handler = TestHandler
    if args.certfile:
        handler = tls_handler(args.certfile, args.tls_required, args.cut_data, args.refuse_prot,
                              args.clear_data)
    handler.authorizer = authorizer
    handler.ignore_abort = args.ignore_abort
    handler.banner = "pyftpdlib test server ready."
    handler.passive_ports = range(args.pasv_min, args.pasv_max + 1)
    handler.permit_foreign_addresses = False
    handler.timeout = 600
    if args.active_via:
        handler.active_dtp = relayed_active_dtp(args.active_via)

    if args.rate and not args.certfile:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.rate
        dtp.write_limit = args.rate
        handler.dtp_handler = dtp

    if args.reply_delay:
        handler = delayed_replies(handler, args.reply_delay / 1000.0)
    server = FTPServer((args.host, args.port), handler)
    server.max_cons = 64
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
