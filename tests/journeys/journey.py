"""The journeys' runner: the real program (build/brisendal) in its own
process on the X display of the run (scripts/with-xvfb.sh), driven only by
keyboard and mouse events (xdotool), watched from outside: window titles, the
files it writes, the selection it offers, the screen.

A journey makes a CJourney, starts the program, waits for states with the
wait_* calls (each bounded in time) and saves screenshots of its key moments
under build/journeys/<journey>/. The program, and every process it started,
is ended when the journey ends, whether it passed or not."""
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

BUILD = os.environ.get("BRISENDAL_BUILD") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE = os.environ.get("BRISENDAL_SOURCE") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.path.join(BUILD, "brisendal")
SHOTS = os.path.join(BUILD, "journeys")

# How long a state may take to come before the journey fails.
WAIT = 20.0


class JourneyError(AssertionError):
    pass


def xdotool(*args, check=True):
    run = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30)
    if check and run.returncode != 0:
        raise JourneyError("xdotool %s: %s" % (" ".join(map(str, args)), run.stderr.strip()))
    return run.stdout


def poll(what, test, timeout=WAIT, step=0.1):
    """Calls test() until it returns something true, at most timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        got = test()
        if got:
            return got
        if time.monotonic() >= end:
            raise JourneyError("timed out waiting for " + what)
        time.sleep(step)


# --- the screen, read with Xlib through ctypes (no image program needed) ---

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_xlib = None


def _x():
    global _xlib
    if _xlib is None:
        _xlib = ctypes.CDLL("libX11.so.6")
        _xlib.XOpenDisplay.restype = ctypes.c_void_p
        _xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        _xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        _xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        _xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        _xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        _xlib.XFree.argtypes = [ctypes.c_void_p]
        _xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        _xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
        _xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        _xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        _xlib.XInternAtom.restype = ctypes.c_ulong
        _xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        _xlib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
    return _xlib


def window_property(wid, name):
    """The X property name of window wid (0: the root window) as a list of
    numbers (format 32) or bytes (format 8); None when it is not set."""
    x11 = _x()
    display = x11.XOpenDisplay(None)
    if not display:
        raise JourneyError("no X display")
    try:
        window = int(wid) if int(wid) else x11.XDefaultRootWindow(display)
        atom = x11.XInternAtom(display, name.encode(), 0)
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, left = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if x11.XGetWindowProperty(display, window, atom, 0, 1 << 24, 0, 0, ctypes.byref(kind),
                                  ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(left),
                                  ctypes.byref(data)) != 0:
            return None
        try:
            if not kind.value:
                return None
            if fmt.value == 32:  # Xlib hands 32-bit items over as C longs
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
            return ctypes.string_at(data, count.value * fmt.value // 8)
        finally:
            if data:
                x11.XFree(data)
    finally:
        x11.XCloseDisplay(display)


def grab(x, y, width, height):
    """The screen's rectangle as rows of RGB bytes."""
    x11 = _x()
    display = x11.XOpenDisplay(None)
    if not display:
        raise JourneyError("no X display")
    try:
        root = x11.XDefaultRootWindow(display)
        # A window may reach past the screen's right or bottom edge (a window
        # manager's placement): the part on the screen is read.
        screen = x11.XDefaultScreen(display)
        width = min(width, x11.XDisplayWidth(display, screen) - x)
        height = min(height, x11.XDisplayHeight(display, screen) - y)
        image = x11.XGetImage(display, root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise JourneyError("XGetImage failed")
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise JourneyError("%d bits per pixel" % img.bits_per_pixel)
            raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            rows = []
            for row in range(img.height):
                line = raw[row * img.bytes_per_line: row * img.bytes_per_line + 4 * img.width]
                # BGRX in memory on a little-endian TrueColor screen
                rgb = bytearray(3 * img.width)
                rgb[0::3] = line[2::4]
                rgb[1::3] = line[1::4]
                rgb[2::3] = line[0::4]
                rows.append(bytes(rgb))
            return rows
        finally:
            x11.XFree(image)
    finally:
        x11.XCloseDisplay(display)


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) // 3
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def window_geometry(wid):
    """The window's place on the screen and its size, read with Xlib (under
    a window manager xdotool counts the frame's offset twice)."""
    x11 = _x()
    display = x11.XOpenDisplay(None)
    if not display:
        raise JourneyError("no X display")
    try:
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not x11.XGetGeometry(display, int(wid), ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                ctypes.byref(depth)):
            raise JourneyError("no window %s" % wid)
        x11.XTranslateCoordinates(display, int(wid), root.value, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                  ctypes.byref(child))
        return x.value, y.value, width.value, height.value
    finally:
        x11.XCloseDisplay(display)


def _uniform(line):
    """The colour of a line of one colour, else None."""
    return line[:3] if line == line[:3] * (len(line) // 3) else None


def list_rows(rows, count):
    """The count rows of a list on the screen (rows: a strip of it, one
    RGB line per pixel row), found by their shape alone: the list's empty
    part below its rows is the longest run of lines of one colour, its
    background; above it, the bands of lines that hold something else are
    the rows, the last one first, and above them the header. A thin line
    across the strip (the frame of the row with the keyboard focus, the
    header's border) belongs to no band. For each row (top, bottom, right):
    its band and the last pixel of its content. None while the strip does
    not show such a list of count rows."""
    colours = [_uniform(line) for line in rows]
    best_top = best_len = 0
    back = None
    y = 0
    while y < len(rows):
        end = y + 1
        if colours[y] is not None:
            while end < len(rows) and colours[end] == colours[y]:
                end += 1
            if end - y > best_len:
                best_top, best_len, back = y, end - y, colours[y]
        y = end
    if back is None:
        return None
    width = len(rows[0]) // 3

    def across(line):
        return sum(line[3 * x:3 * x + 3] != back for x in range(width)) * 2 >= width
    empty = [c == back for c in colours]
    y = 0
    while y < best_top:
        end = y
        while end < best_top and not empty[end] and across(rows[end]):
            end += 1
        if 0 < end - y <= 2:
            empty[y:end] = [True] * (end - y)
        y = max(end, y + 1)
    bands = []
    y = best_top - 1
    while y >= 0 and len(bands) <= count:
        if empty[y]:
            y -= 1
            continue
        top = y
        while top > 0 and not empty[top - 1]:
            top -= 1
        bands.append((top, y + 1))
        y = top - 1
    # The rows and, above them, the header.
    if len(bands) <= count:
        return None
    found = bands[count - 1::-1]
    if count >= 2:
        # One pitch from row to row (a row's band is its text, or all of it
        # when it is selected), and no band taller than the pitch.
        centres = [top + bottom for top, bottom in found]
        pitches = [(b - a) / 2 for a, b in zip(centres, centres[1:])]
        heights = [bottom - top for top, bottom in found]
        if max(pitches) - min(pitches) > max(4, min(pitches) / 5) or max(heights) > min(pitches) + 1:
            return None
    result = []
    for top, bottom in found:
        right = 0
        for line in rows[top:bottom]:
            x = width - 1
            while x > right and line[3 * x:3 * x + 3] == back:
                x -= 1
            right = max(right, x)
        result.append((top, bottom, right))
    return result


def describe_rows(rows):
    """The bands of a strip's lines, for a failure's message."""
    colours = [_uniform(line) for line in rows]
    out, y = [], 0
    while y < len(rows):
        end = y + 1
        while end < len(rows) and colours[end] == colours[y]:
            end += 1
        out.append("%d-%d %s" % (y, end - 1, colours[y].hex() if colours[y] else "mixed"))
        y = end
    return ", ".join(out)


def changed_bands(a, b):
    """The bands of lines where two grabs of one rectangle differ, as
    (top, bottom, left, right), top to bottom."""
    bands = []
    y = 0
    while y < len(a):
        if a[y] == b[y]:
            y += 1
            continue
        top, left, right = y, len(a[y]), 0
        while y < len(a) and a[y] != b[y]:
            pixels = [x for x in range(len(a[y]) // 3) if a[y][3 * x:3 * x + 3] != b[y][3 * x:3 * x + 3]]
            left, right = min(left, pixels[0]), max(right, pixels[-1] + 1)
            y += 1
        bands.append((top, y, left, right))
    return bands


def _die_with_parent():
    """In the program's child process: it gets SIGKILL when the journey's
    process ends, even by a kill that leaves no time for clean-up."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class CJourney:
    """One run of the program on a temporary profile (a context manager)."""

    def __init__(self, name):
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix="brisendal-journey-%s-" % name)
        # A journey on another theme than the default keeps its own pictures.
        theme = os.environ.get("GTK_THEME")
        if theme:
            name += "-" + re.sub(r"[^a-z0-9]+", "-", theme.lower())
        self.shots = os.path.join(SHOTS, name)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.opened = os.path.join(self.tmp, "opened.txt")
        self.process = None
        self.log = None
        self.servers = []
        self.extra_env = {}
        self.window_manager = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False

    # --- the program ---

    def environment(self):
        env = dict(os.environ)
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        # xdg-open is ours: it notes what the program asked to open.
        fake = os.path.join(self.tmp, "fakebin")
        os.makedirs(fake, exist_ok=True)
        opener = os.path.join(fake, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        env["PATH"] = fake + os.pathsep + env.get("PATH", "")
        env["NO_AT_BRIDGE"] = "1"
        env["GTK_A11Y"] = "none"
        env.update(self.extra_env)
        return env

    def start_window_manager(self):
        """Runs a window manager (openbox) on the display, as on a desktop:
        it frames, places and focuses the program's windows. Returns once it
        manages the screen; it is ended with the journey."""
        log = open(os.path.join(self.tmp, "window-manager.log"), "w")
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
            preexec_fn=_die_with_parent)
        log.close()
        poll("the window manager", lambda: window_property(0, "_NET_SUPPORTING_WM_CHECK"), 10)

    def start(self, args=(), program=PROGRAM):
        self.log = open(os.path.join(self.tmp, "program.log"), "w")
        self.process = subprocess.Popen([program] + list(args), env=self.environment(), cwd=self.tmp,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True,
                                        preexec_fn=_die_with_parent)
        return self.process

    def program_copy(self):
        """The program copied into a folder of its own, where it finds no
        profile beside it: its first start, which writes the profile there."""
        folder = os.path.join(self.tmp, "program")
        os.makedirs(folder)
        copy = os.path.join(folder, "brisendal")
        shutil.copy2(PROGRAM, copy)
        return copy

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=WAIT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise JourneyError("the program did not end")

    def cleanup(self):
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(10)
        for server in self.servers:
            server.stop()
        self.servers = []
        if self.window_manager is not None:
            self.window_manager.kill()
            self.window_manager.wait(10)
            self.window_manager = None
        if self.log:
            self.log.close()
            self.log = None
        shutil.rmtree(self.tmp, ignore_errors=True)

    def program_output(self):
        if self.log:
            self.log.flush()
        with open(os.path.join(self.tmp, "program.log"), errors="replace") as f:
            return f.read()

    def opened_paths(self):
        try:
            with open(self.opened) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    # --- windows ---

    def windows(self, title):
        """The program's visible windows whose title matches the regex."""
        if not self.running():
            raise JourneyError("the program ended (status %s):\n%s"
                               % (self.process.returncode, self.program_output()))
        out = xdotool("search", "--onlyvisible", "--pid", self.process.pid, "--name", title, check=False)
        found = []
        for wid in out.split():
            if re.fullmatch(title, xdotool("getwindowname", wid, check=False).strip()):
                found.append(wid)
        return found

    def wait_window(self, title, timeout=WAIT):
        """The window whose title matches the whole regex, when it shows."""
        return poll("a window titled %r" % title, lambda: (self.windows(title) or [None])[0], timeout)

    def visible_windows(self):
        """The ids of the program's visible windows, its menus among them."""
        if not self.running():
            raise JourneyError("the program ended (status %s):\n%s"
                               % (self.process.returncode, self.program_output()))
        return set(xdotool("search", "--onlyvisible", "--pid", self.process.pid, "", check=False).split())

    def wait_popup(self, before, timeout=WAIT):
        """A popup menu of the program that was not on the screen in before
        (visible_windows() taken earlier), once it shows: GTK maps a menu as
        windows of its own, named after the program."""
        def shown():
            new = [w for w in self.visible_windows() - before
                   if xdotool("getwindowname", w, check=False).strip() == "brisendal"]
            return new[0] if new else None
        return poll("a popup menu", shown, timeout)

    def wait_no_window(self, title, timeout=WAIT):
        poll("no window titled %r" % title, lambda: not self.windows(title), timeout)

    def focus(self, wid):
        """Gives the window the keyboard focus: the window manager activates
        it where one runs (start_window_manager); otherwise the focus is set
        directly (XSetInputFocus)."""
        if self.window_manager is not None:
            xdotool("windowactivate", "--sync", wid)
            poll("window %s active" % wid, lambda: xdotool("getactivewindow").strip() == str(wid), 5)
            return
        xdotool("windowraise", wid)
        xdotool("windowfocus", "--sync", wid)
        poll("the focus on window %s" % wid, lambda: xdotool("getwindowfocus", "-f").strip() == str(wid), 5)

    def key(self, wid, *keys):
        """Keys (xdotool names, like ctrl+shift+s or Return) to the window."""
        self.focus(wid)
        for k in keys:
            xdotool("key", "--clearmodifiers", k)
            time.sleep(0.05)

    def press_until(self, wid, key, what, done, unchanged, timeout=WAIT):
        """Presses key until done() holds. A window busy with a request may
        refuse the key (the tree keeps its selection while a listing is
        taken in): the key is pressed again only while unchanged() says
        that it had no effect."""
        end = time.monotonic() + timeout
        while True:
            self.key(wid, key)
            try:
                return poll(what, done, 1.5)
            except JourneyError:
                if not unchanged() or time.monotonic() >= end:
                    raise

    def type_text(self, wid, text):
        self.focus(wid)
        xdotool("type", "--delay", "20", text)

    def click(self, wid, x, y, button=1, repeat=1):
        """A click at the window's own coordinates."""
        xdotool("mousemove", "--window", wid, x, y)
        time.sleep(0.05)
        xdotool("click", "--repeat", repeat, button)

    def drag(self, wid, x0, y0, x1, y1):
        xdotool("mousemove", "--window", wid, x0, y0)
        xdotool("mousedown", 1)
        for i in range(1, 11):
            xdotool("mousemove", "--window", wid, x0 + (x1 - x0) * i // 10, y0 + (y1 - y0) * i // 10)
            time.sleep(0.02)
        xdotool("mouseup", 1)

    # --- where things are on the screen, found without a theme's colours ---

    # The content pane's columns (fractions of the window's width), away
    # from the rows' icons and the pane's edges.
    CONTENT = (0.55, 0.97)

    def strip_rect(self, wid, left, right):
        """The screen rectangle of the window's columns left..right
        (fractions of its width), its whole height: the tree is the left
        part, the content pane the right."""
        x0, y0, w, h = self.geometry(wid)
        return x0 + int(w * left), y0, int(w * right) - int(w * left), h

    def settled(self, rect, timeout=10):
        """The rectangle's pixels once two grabs a moment apart are equal:
        the window has painted what it was about to paint."""
        last = [grab(*rect)]

        def same():
            time.sleep(0.25)
            now = grab(*rect)
            if now == last[0]:
                return now
            last[0] = now
            return None
        return poll("the screen settled", same, timeout, step=0)

    def content_rows(self, wid, count, timeout=WAIT):
        """The count rows of the content pane, top to bottom, once the pane
        shows that many: for each, (x, y, top, bottom) in the window's own
        coordinates, x and y a point inside the row (on its last column's
        text, away from the name, whose click on a selected row starts a
        rename), top and bottom its band on the screen."""
        x0, y0, _, _ = self.geometry(wid)
        rect = self.strip_rect(wid, *self.CONTENT)
        found = [None]

        def shown():
            rows = self.settled(rect)
            found[0] = list_rows(rows, count)
            return found[0]
        try:
            poll("%d rows in the content pane" % count, shown, timeout, step=0.2)
        except JourneyError:
            raise JourneyError("the content pane does not show %d rows: %s" % (count, describe_rows(grab(*rect))))
        return [(rect[0] - x0 + right - 2, (top + bottom) // 2, top, bottom) for top, bottom, right in found[0]]

    def wait_row_changed(self, wid, row, before, what, timeout=10):
        """Waits until the band of a row (from content_rows) looks other than
        in before (the pane's strip grabbed earlier): its selection shows."""
        rect = self.strip_rect(wid, *self.CONTENT)
        top, bottom = row[2], row[3]
        poll(what, lambda: self.settled(rect)[top:bottom] != before[top:bottom], timeout, step=0.1)

    def key_content_row(self, wid, index, count, *keys):
        """Keys (Alt+2, Home, the arrows) that choose the index-th of the
        count rows of the content pane, as a keyboard user does, once the
        pane shows them; waits until the row shows selected."""
        rows = self.content_rows(wid, count)
        before = self.settled(self.strip_rect(wid, *self.CONTENT))
        self.key(wid, *keys)
        self.wait_row_changed(wid, rows[index], before, "row %d of the content pane selected" % index)
        return rows[index]

    def click_content_row(self, wid, index, count):
        """Clicks the index-th of the count rows of the content pane, as a
        mouse user picks a file, and waits until the row shows selected."""
        rows = self.content_rows(wid, count)
        before = self.settled(self.strip_rect(wid, *self.CONTENT))
        x, y = rows[index][:2]
        self.focus(wid)
        self.click(wid, x, y)
        self.wait_row_changed(wid, rows[index], before, "row %d of the content pane selected" % index)
        return rows[index]

    def geometry(self, wid):
        return window_geometry(wid)

    def primary_selection(self):
        """The text the program offers as the X primary selection."""
        run = subprocess.run(["xsel", "--primary", "--output"], capture_output=True, text=True, timeout=10)
        return run.stdout

    # --- screenshots ---

    def shot(self, name, *wids):
        """Saves the screen as build/journeys/<journey>/<name>.png: the
        rectangle that holds the windows given, or all of it; returns the
        path."""
        if not wids:
            w, h = (int(v) for v in xdotool("getdisplaygeometry").split())
            x, y = 0, 0
        else:
            rects = [self.geometry(wid) for wid in wids]
            x = min(r[0] for r in rects)
            y = min(r[1] for r in rects)
            w = max(r[0] + r[2] for r in rects) - x
            h = max(r[1] + r[3] for r in rects) - y
        path = os.path.join(self.shots, name + ".png")
        # A moment for the last paint to reach the screen.
        time.sleep(0.3)
        write_png(path, grab(x, y, w, h))
        return path
