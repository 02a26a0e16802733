"""A tiny FTP server that plays transcripts, for exact command sequences.

A transcript is a list of steps. Each step is (pattern, actions): pattern is
a regular expression that the whole next command line must match (None for
the greeting, which is sent without waiting), actions are what the server
then does, in order:

  bytes            send on the control connection (CR LF turned into LF with
                   lf_only or into line_end, one byte at a time with split)
  Pasv(fmt)        open a passive listener on 127.0.0.1 and send the 227
                   reply; fmt gets h1..h4, p1, p2 and port; the default
                   names 127,0,0,1
  Data(b)          send b on the data connection: passive, accept the
                   client's connection; active, connect to the PORT address
                   the client sent
  Dribble(c, n)    send c on the data connection, up to n times, until the
                   client sends a command or closes a connection
  OPEN_DATA        make the data connection now (as Data does first)
  Intrude(b, src)  active mode: before the server's own data connection,
                   connect to the PORT address from the loopback address
                   src (another host as far as the client can tell), send
                   b and close; the client must not take it for the data
  Take(n)          read up to n bytes from the data connection (bounded by
                   the timeout; less when the client closes it first)
  CLOSE_DATA       close the data connection
  RESET_DATA       reset the data connection (RST instead of FIN): the
                   client's next receive or send on it fails
  CLOSE            close the control connection; the session ends
  CloseAndSignal(path)  the same, and once the client's end has the close
                   (it is sent at once), create the file path: a client
                   that waits for it knows the close is there to be seen
  AWAIT_CLOSE      wait (bounded) until the client closes the control
                   connection; the session ends

A client sends TYPE only when the type must change: a "TYPE x" step for
the type already in force on the connection (set by an earlier TYPE step
that was answered 200, since the last USER) is left out of the transcript
as it is played, so a client that sends it again departs from it.

The server takes one connection per transcript, in order (a client that
reconnects gets the next one), and closes its port after the last. It
records every command line it receives (without CR LF) per connection in
`sessions`, and any departure from the transcript in `errors`: a command
that does not match (the server then replies 500 and closes), a command
after the end of the transcript, or a wait that ran out. Every wait is
bounded by `timeout`; the server thread ends by itself when the transcripts
are used up, and stop() ends it at once.
"""
import re
import select
import socket
import struct
import threading
import time

HOST = "127.0.0.1"
CLOSE = "CLOSE"
CLOSE_DATA = "CLOSE_DATA"
RESET_DATA = "RESET_DATA"
OPEN_DATA = "OPEN_DATA"
AWAIT_CLOSE = "AWAIT_CLOSE"


class CloseAndSignal:
    def __init__(self, path):
        self.path = path


class Data:
    def __init__(self, payload):
        self.payload = payload


class Dribble:
    """Sends chunk on the data connection up to count times, pausing between
    chunks, until a command arrives on the control connection (left for the
    next step) or the client closes either connection. It keeps a transfer
    running while the client decides to stop it."""

    def __init__(self, chunk, count=2000, pause=0.005):
        self.chunk = chunk
        self.count = count
        self.pause = pause


class Take:
    """Reads up to count bytes that the client sends on the data connection
    (the bytes are kept in data)."""

    def __init__(self, count):
        self.count = count
        self.data = b""


class Intrude:
    def __init__(self, payload, source="127.0.0.2"):
        self.payload = payload
        self.source = source


class Pasv:
    DEFAULT = "227 Entering Passive Mode ({h1},{h2},{h3},{h4},{p1},{p2}).\r\n"

    def __init__(self, fmt=DEFAULT, host=HOST):
        self.fmt = fmt
        self.host = host


class _Closed(Exception):
    pass


class ScriptedServer:
    def __init__(self, transcripts, split=False, lf_only=False, line_end=None,
                 timeout=20.0, byte_pause=0.0005):
        if transcripts and isinstance(transcripts[0], tuple):
            transcripts = [transcripts]          # a single transcript
        self.transcripts = [list(t) for t in transcripts]
        self.split = split
        # Every CR LF of the replies is sent as line_end (lf_only: LF).
        self.line_end = b"\n" if lf_only else line_end
        self.timeout = timeout
        self.byte_pause = byte_pause
        self.sessions = []       # command lines received, one list per connection
        self.errors = []
        self.port = None
        self._listener = None
        self._thread = None
        self._stop = threading.Event()
        self._lock = threading.Lock()
        self._open = []          # sockets to close on stop()

    # Lifecycle.
    def start(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((HOST, 0))
        self._listener.listen(5)
        self._listener.settimeout(0.2)
        self.port = self._listener.getsockname()[1]
        self._thread = threading.Thread(target=self._run, name="scripted-ftpd", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        with self._lock:
            socks, self._open = self._open, []
        for s in socks:
            try:
                s.close()
            except OSError:
                pass
        if self._listener is not None:
            self._listener.close()
            self._listener = None
        if self._thread is not None:
            self._thread.join(self.timeout + 5)
            self._thread = None

    def wait_done(self, timeout=None):
        """Waits (bounded) until every transcript was played; True if so."""
        if self._thread is None:
            return True
        self._thread.join(self.timeout if timeout is None else timeout)
        return not self._thread.is_alive()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    @property
    def commands(self):
        """All command lines received, over every connection."""
        return [c for s in self.sessions for c in s]

    # Server thread.
    def _track(self, s):
        with self._lock:
            self._open.append(s)
        return s

    def _run(self):
        try:
            self._play_all()
        finally:
            # A client that connects again after the last transcript is
            # refused at once instead of waiting for a greeting.
            listener, self._listener = self._listener, None
            if listener is not None:
                listener.close()

    def _play_all(self):
        for index, transcript in enumerate(self.transcripts):
            conn = self._accept(self._listener, "connection %d" % (index + 1))
            if conn is None:
                return
            self.sessions.append([])
            try:
                _Session(self, conn, transcript, self.sessions[-1]).play()
            except _Closed:
                pass
            except OSError as e:
                if not self._stop.is_set():
                    self.errors.append("connection %d: %s" % (index + 1, e))
            finally:
                conn.close()

    def _accept(self, listener, what):
        deadline = time.monotonic() + self.timeout
        while not self._stop.is_set():
            if time.monotonic() > deadline:
                self.errors.append("no %s within %.0f s" % (what, self.timeout))
                return None
            try:
                conn, _ = listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return None
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return self._track(conn)
        return None


def _type_of(pattern):
    """The type a "TYPE x" step sets, or None for any other step."""
    if pattern is None:
        return None
    match = re.fullmatch(r"TYPE ([A-Z](?: [0-9A-Z]+)?)", pattern)
    return match.group(1) if match else None


class _Session:
    """One control connection playing one transcript."""

    def __init__(self, server, conn, transcript, record):
        self.srv = server
        self.conn = conn
        self.steps = transcript
        self.record = record
        self.buffer = b""
        self.pasv_listener = None
        self.port_address = None
        self.data = None

    def play(self):
        type_in_force = None
        try:
            for number, (pattern, actions) in enumerate(self.steps):
                wanted_type = _type_of(pattern)
                if wanted_type is not None and wanted_type == type_in_force:
                    continue
                if pattern is not None and pattern.startswith("USER"):
                    type_in_force = None
                if wanted_type is not None:
                    first = actions[0] if isinstance(actions, list) and actions else actions
                    ok = isinstance(first, bytes) and first.startswith(b"200")
                    type_in_force = wanted_type if ok else None
                if pattern is not None:
                    line = self._read_line()
                    if line is None:
                        self.srv.errors.append("client closed before step %d (%s)" % (number, pattern))
                        return
                    if not re.fullmatch(pattern, line):
                        self.srv.errors.append("step %d: expected %r, got %r" % (number, pattern, line))
                        self._send(b"500 Not in the transcript.\r\n")
                        return
                if isinstance(actions, (bytes, str, Data, Pasv)):
                    actions = [actions]
                for action in actions:
                    if self._do(action, number):
                        return
            self._drain()
        finally:
            self._close_data()

    def _do(self, action, number):
        """Runs one action; True when the session is over."""
        if isinstance(action, bytes):
            self._send(action)
        elif isinstance(action, Pasv):
            self._open_pasv(action)
        elif isinstance(action, Data):
            self._data_send(action.payload, number)
        elif isinstance(action, Dribble):
            self._dribble(action, number)
        elif isinstance(action, Intrude):
            self._intrude(action, number)
        elif isinstance(action, Take):
            self._take(action, number)
        elif action == OPEN_DATA:
            if self._open_data(number) is None:
                raise _Closed()
        elif action == CLOSE_DATA:
            self._close_data()
        elif action == RESET_DATA:
            self._close_data(reset=True)
        elif action == CLOSE:
            return True
        elif isinstance(action, CloseAndSignal):
            try:
                self.conn.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            open(action.path, "w").close()
            return True
        elif action == AWAIT_CLOSE:
            self._drain(expect_more=True)
            return True
        else:
            raise ValueError("unknown action %r" % (action,))
        return False

    def _drain(self, expect_more=False):
        """After the transcript: read until the client closes; commands
        here are departures (or, with AWAIT_CLOSE, simply recorded)."""
        while True:
            line = self._read_line()
            if line is None:
                return
            if not expect_more:
                self.srv.errors.append("command after the end of the transcript: %r" % line)
                self._send(b"500 Not in the transcript.\r\n")

    # Control connection.
    def _read_line(self):
        deadline = time.monotonic() + self.srv.timeout
        while b"\n" not in self.buffer:
            if self.srv._stop.is_set():
                raise _Closed()
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                self.srv.errors.append("no command within %.0f s" % self.srv.timeout)
                raise _Closed()
            self.conn.settimeout(min(remaining, 0.2))
            try:
                chunk = self.conn.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return None
            if not chunk:
                return None
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\n", 1)
        line = raw[:-1] if raw.endswith(b"\r") else raw
        text = line.decode("latin-1")
        self.record.append(text)
        return text

    def _send(self, data):
        if self.srv.line_end is not None:
            data = data.replace(b"\r\n", self.srv.line_end)
        if not self.srv.split:
            self.conn.sendall(data)
            return
        for i in range(len(data)):
            self.conn.sendall(data[i:i + 1])
            if self.srv.byte_pause:
                time.sleep(self.srv.byte_pause)

    # Data connections.
    def _open_pasv(self, pasv):
        self._close_data()
        if self.pasv_listener is not None:
            self.pasv_listener.close()
        self.pasv_listener = self.srv._track(socket.socket(socket.AF_INET, socket.SOCK_STREAM))
        self.pasv_listener.bind((HOST, 0))
        self.pasv_listener.listen(1)
        self.pasv_listener.settimeout(0.2)
        port = self.pasv_listener.getsockname()[1]
        h = pasv.host.split(".")
        text = pasv.fmt.format(h1=h[0], h2=h[1], h3=h[2], h4=h[3],
                               p1=port >> 8, p2=port & 0xFF, port=port)
        self._send(text.encode("latin-1"))

    def note_port(self, line):
        m = re.fullmatch(r"PORT (\d+),(\d+),(\d+),(\d+),(\d+),(\d+)", line)
        if m:
            n = [int(x) for x in m.groups()]
            self.port_address = ("%d.%d.%d.%d" % tuple(n[:4]), n[4] * 256 + n[5])

    def _open_data(self, number):
        if self.data is not None:
            return self.data
        if self.pasv_listener is not None:
            self.data = self.srv._accept(self.pasv_listener, "passive data connection at step %d" % number)
            self.pasv_listener.close()
            self.pasv_listener = None
        else:
            port_line = next((c for c in reversed(self.record) if c.startswith("PORT ")), None)
            if port_line:
                self.note_port(port_line)
            if self.port_address is None:
                self.srv.errors.append("step %d: data wanted but neither PASV nor PORT" % number)
                return None
            if self.port_address[0] != HOST:
                self.srv.errors.append("step %d: PORT names %s, not the loopback" % (number, self.port_address[0]))
                return None
            try:
                self.data = self.srv._track(socket.create_connection(self.port_address, timeout=self.srv.timeout))
            except OSError as e:
                self.srv.errors.append("step %d: active connect failed: %s" % (number, e))
                return None
        return self.data

    def _intrude(self, intrude, number):
        port_line = next((c for c in reversed(self.record) if c.startswith("PORT ")), None)
        if port_line:
            self.note_port(port_line)
        if self.port_address is None:
            self.srv.errors.append("step %d: intrusion wanted but no PORT" % number)
            raise _Closed()
        try:
            with socket.create_connection(self.port_address, timeout=self.srv.timeout,
                                          source_address=(intrude.source, 0)) as rogue:
                rogue.sendall(intrude.payload)
                # Give the client the time to see (and refuse) the stranger
                # before the real connection arrives: wait for its close.
                rogue.settimeout(self.srv.timeout)
                try:
                    rogue.recv(1)
                except OSError:
                    pass
        except OSError as e:
            self.srv.errors.append("step %d: intruder could not connect: %s" % (number, e))

    def _data_send(self, payload, number):
        data = self._open_data(number)
        if data is None:
            raise _Closed()
        data.settimeout(self.srv.timeout)
        data.sendall(payload)

    def _dribble(self, dribble, number):
        data = self._open_data(number)
        if data is None:
            raise _Closed()
        for _ in range(dribble.count):
            if b"\n" in self.buffer or self.srv._stop.is_set():
                return
            try:
                data.sendall(dribble.chunk)
            except OSError:
                return                      # the client closed the data connection
            readable, _, _ = select.select([self.conn], [], [], dribble.pause)
            if readable:
                try:
                    chunk = self.conn.recv(4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    return                  # the client closed the control connection
                self.buffer += chunk

    def _take(self, take, number):
        data = self._open_data(number)
        if data is None:
            raise _Closed()
        data.settimeout(self.srv.timeout)
        while len(take.data) < take.count:
            try:
                chunk = data.recv(min(65536, take.count - len(take.data)))
            except OSError:
                return
            if not chunk:
                return
            take.data += chunk

    def _close_data(self, reset=False):
        if self.data is not None:
            try:
                if reset:
                    # Linger on with a time of 0: the close sends RST.
                    self.data.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                         struct.pack("ii", 1, 0))
                self.data.close()
            except OSError:
                pass
            self.data = None


# Transcript building blocks shared by the tests.

def login(user="u", password="p", greeting=b"220 scripted ready\r\n",
          user_reply=b"331 Password required.\r\n", rest=(b"350 Restarting.\r\n", b"350 Restarting.\r\n"),
          syst=b"215 UNIX Type: L8\r\n", pwd=b'257 "/home/u" is the current directory.\r\n',
          initial=None, initial_reply=b"250 OK.\r\n", feat=b"502 Command not implemented.\r\n"):
    """Greeting, USER/PASS, FEAT, optional initial folder, the REST probe,
    SYST, PWD. rest: replies to REST 100 and REST 0 (a single reply when
    REST 100 is refused); user_reply 230 leaves PASS out. feat is the reply
    to FEAT: by default refused, as by a server of RFC 959 alone, so that
    the session lists with LIST and PASV; one that lists UTF8 is followed by
    OPTS UTF8 ON, answered with 200."""
    steps = [(None, greeting), (re.escape("USER " + user), user_reply)]
    if not user_reply.startswith(b"230"):
        steps.append((re.escape("PASS " + password), b"230 Logged in.\r\n"))
    steps.append(("FEAT", feat))
    if feat.startswith(b"211") and b"\n UTF8" in feat.replace(b"\r\n", b"\n"):
        steps.append(("OPTS UTF8 ON", b"200 UTF8 on.\r\n"))
    if initial is not None:
        steps.append((re.escape("CWD " + initial), initial_reply))
    steps.append(("REST 100", rest[0]))
    if rest[0].startswith(b"350"):
        steps.append(("REST 0", rest[1]))
    steps.append(("SYST", syst))
    steps.append(("PWD", pwd))
    return steps


def listing(mode, payload, cwd=None, first=b"150 Here comes the listing.\r\n",
            final_first=False, pasv=None):
    """[CWD,] TYPE A, PORT or PASV, LIST and the listing in payload. first is
    the 125 or 150 reply; final_first sends 226 before the data connection
    closes (the connection is made before the first reply, as real servers
    do, so that the client has it when the 226 comes)."""
    steps = []
    if cwd is not None:
        steps.append((re.escape("CWD " + cwd), b"250 Directory changed.\r\n"))
    steps.append(("TYPE A", b"200 Type set to A.\r\n"))
    if mode == "passive":
        steps.append(("PASV", pasv or Pasv()))
    else:
        steps.append((r"PORT 127,0,0,1,\d+,\d+", b"200 PORT command successful.\r\n"))
    done = b"226 Transfer complete.\r\n"
    if final_first:
        steps.append(("LIST", [OPEN_DATA, first, Data(payload), done, CLOSE_DATA]))
    else:
        steps.append(("LIST", [first, Data(payload), CLOSE_DATA, done]))
    return steps
