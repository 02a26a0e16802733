"""Runs build/ftpprobe for the integration tests and reads what it prints.

ftpprobe prints, on standard output:
  F|D TAB name TAB size TAB YYYY-MM-DD HH:MM:SS TAB link target   (ls)
  MESSAGE: text        a message box (later lines of a multi-line text follow as they are)
  > command            with --log: a command sent (maybe "host : " first)
  < reply line         with --log: a reply line received
  * text               with --log: a text line
  STATUS n: text       with --status
"""
import os
import re
import subprocess
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = Path(os.environ.get("BRISENDAL_SOURCE", HERE.parent.parent))
sys.path.insert(0, str(SOURCE / "tests" / "servers"))

RUN_TIMEOUT = 120        # seconds for one ftpprobe run; every run is bounded

# The first line of a sanitizer's report (the sanitizer builds' ftpprobe).
SANITIZER_REPORT = re.compile(r"^(==\d+==ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|.*: runtime error: )", re.M)


def build_dir():
    return Path(os.environ.get("BRISENDAL_BUILD", SOURCE / "build"))


def probe_path():
    return build_dir() / "ftpprobe"


def is_sanitizer_build():
    """The build is the ThreadSanitizer one (build/tsan), whose programs
    hold several times their own memory for the sanitizer's bookkeeping."""
    try:
        cache = (build_dir() / "CMakeCache.txt").read_text(errors="replace")
    except OSError:
        return False
    return "BRISENDAL_TSAN:BOOL=ON" in cache


def require_probe(testcase_cls):
    """Class decorator: skip when ftpprobe has not been built and no build
    folder was named. Under ctest (BRISENDAL_BUILD set) a missing ftpprobe
    makes every test fail instead of passing by skipping."""
    if not probe_path().exists() and "BRISENDAL_BUILD" not in os.environ:
        return unittest.skip("ftpprobe not built at %s" % probe_path())(testcase_cls)
    return testcase_cls


ENTRY = re.compile(r"^([FD])\t([^\t]*)\t(\d+)\t(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\t(.*)$")
LOG_HOST = re.compile(r"^(\S+) : (.*)$")


class Run:
    """One finished ftpprobe run."""

    def __init__(self, argv, proc):
        self.argv = argv
        self.status = proc.returncode
        self.out = proc.stdout
        self.err = proc.stderr
        self.lines = self.out.splitlines()

    def describe(self):
        return "ftpprobe %s\nexit %s\n--- stdout\n%s\n--- stderr\n%s" % (
            " ".join(self.argv), self.status, self.out[-6000:], self.err[-3000:])

    @property
    def entries(self):
        """(kind, name, size, time, target) of every listed entry, in order."""
        out = []
        for line in self.lines:
            m = ENTRY.match(line)
            if m:
                out.append((m.group(1), m.group(2), int(m.group(3)), m.group(4), m.group(5)))
        return out

    def names(self):
        return [(e[0], e[1]) for e in self.entries]

    @property
    def messages(self):
        """Texts of the message boxes, each with its continuation lines."""
        msgs, cur = [], None
        for line in self.lines:
            if line.startswith("MESSAGE: "):
                cur = [line[len("MESSAGE: "):]]
                msgs.append(cur)
            elif cur is not None and not (ENTRY.match(line) or line[:2] in ("> ", "< ", "* ")
                                          or line.startswith("STATUS ")):
                cur.append(line)
            else:
                cur = None
        return ["\n".join(m).rstrip("\n") for m in msgs]

    def _log(self, mark):
        out = []
        for line in self.lines:
            if line.startswith(mark):
                text = line[len(mark):]
                m = LOG_HOST.match(text)
                out.append(m.group(2) if m else text)
        return out

    @property
    def commands(self):
        """Commands sent, as logged, without the host prefix."""
        return self._log("> ")

    @property
    def replies(self):
        return self._log("< ")

    @property
    def texts(self):
        return self._log("* ")

    def reply_to(self, command):
        """The last line of the reply that followed the first command sent
        as command, or None."""
        lines = self.reply_lines(command)
        return lines[-1] if lines else None

    def reply_lines(self, command):
        """Every line of the reply that followed the first command sent as
        command (empty when it was not sent)."""
        seen, out = False, []
        for line in self.lines:
            if line.startswith("> "):
                if seen:
                    break
                text = line[2:]
                m = LOG_HOST.match(text)
                seen = (m.group(2) if m else text) == command
            elif seen and line.startswith("< "):
                text = line[2:]
                m = LOG_HOST.match(text)
                out.append(m.group(2) if m else text)
        return out

    def features(self):
        """The features the server listed in its reply to FEAT (upper-case
        first words of the indented lines)."""
        return {l.split()[0].upper() for l in self.reply_lines("FEAT") if l.startswith(" ") and l.split()}

    def feature_commands(self):
        """What the session sends after the login for the server's
        features: FEAT, and OPTS UTF8 ON when the server listed UTF8."""
        return ["FEAT"] + (["OPTS UTF8 ON"] if "UTF8" in self.features() else [])

    def listing_command(self):
        """MLSD where the server listed MLST (and --no-mlsd was not given), else LIST."""
        return "MLSD" if "MLST" in self.features() and "--no-mlsd" not in self.argv else "LIST"

    @property
    def raw_commands(self):
        return [line[2:] for line in self.lines if line.startswith("> ")]

    def status_texts(self, slot=1):
        prefix = "STATUS %d: " % slot
        return [line[len(prefix):] for line in self.lines if line.startswith(prefix)]

    def state_texts(self, slot=1):
        """Every state text the sessions set in a slot, also those that
        lasted too short a time to be drawn (--status prints them at the end)."""
        prefix = "STATE %d: " % slot
        return [line[len(prefix):] for line in self.lines if line.startswith(prefix)]


def run_probe(*args, timeout=RUN_TIMEOUT, env=None, preexec_fn=None):
    """preexec_fn runs in the child before ftpprobe starts (to set limits)."""
    argv = [str(a) for a in args]
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    proc = subprocess.run([str(probe_path())] + argv, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, errors="replace",
                          timeout=timeout, env=full_env, preexec_fn=preexec_fn)
    # A sanitizer's finding fails the test whatever exit status it expects
    # (a run that must fail would otherwise pass with it).
    if SANITIZER_REPORT.search(proc.stderr):
        raise AssertionError("ftpprobe %s: a sanitizer reported an error\n%s" % (" ".join(argv), proc.stderr))
    return Run(argv, proc)


def mode_options(mode):
    return ["--passive"] if mode == "passive" else []


DATA_COMMANDS = re.compile(r"^(TYPE|PORT|PASV|EPRT|EPSV)\b")


def without_data_setup(commands):
    """Commands minus TYPE and the data connection setup (PORT, PASV, EPRT, EPSV)."""
    return [c for c in commands if not DATA_COMMANDS.match(c)]


def after(commands, first):
    """commands from the first occurrence of first on (empty if absent)."""
    return commands[commands.index(first):] if first in commands else []
