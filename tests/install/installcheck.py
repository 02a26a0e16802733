"""What the installed tree of Brisendal must hold, checked the same way for
`cmake --install` into a prefix and for the Debian package's content."""
import configparser
import os
import re
import struct
import subprocess

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DOC = "share/doc/brisendal"
PROGRAMS = ("bin/brisendal", "bin/quorracopy")
DESKTOP = "share/applications/brisendal.desktop"
SVG = "share/icons/hicolor/scalable/apps/brisendal.svg"
GUIDE = DOC + "/user-guide.html"
LICENCES = (DOC + "/LICENSE", DOC + "/copyright")


def icon_path(size):
    return "share/icons/hicolor/%dx%d/apps/brisendal.png" % (size, size)


def expected_files():
    """Every file (path below the prefix) that an installation holds."""
    return set(PROGRAMS) | {DESKTOP, SVG, GUIDE} | set(LICENCES) | {icon_path(s) for s in ICON_SIZES}


def png_size(path):
    """(width, height) of a PNG file, or None when the file is no PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_tree(test, prefix, source):
    """Checks an installed tree below prefix (a unittest.TestCase reports)."""
    for rel in sorted(expected_files()):
        test.assertTrue(os.path.isfile(os.path.join(prefix, rel)), rel + " is not installed")
    for rel in PROGRAMS:
        test.assertTrue(os.access(os.path.join(prefix, rel), os.X_OK), rel + " is not executable")
    for size in ICON_SIZES:
        test.assertEqual(png_size(os.path.join(prefix, icon_path(size))), (size, size), icon_path(size))
    with open(os.path.join(prefix, SVG), "rb") as f:
        test.assertIn(b"<svg", f.read(400))
    # The licence is the project's, unchanged, under both names.
    with open(os.path.join(source, "LICENSE"), "rb") as f:
        licence = f.read()
    for rel in LICENCES:
        with open(os.path.join(prefix, rel), "rb") as f:
            test.assertEqual(f.read(), licence, rel)
    # The guide is a page whose pictures lie beside it.
    with open(os.path.join(prefix, GUIDE), encoding="utf-8") as f:
        page = f.read()
    test.assertIn("<h1>Brisendal user guide</h1>", page)
    pictures = re.findall(r'<img [^>]*src="([^"]+)"', page)
    test.assertTrue(pictures, "the guide shows no picture")
    for picture in pictures:
        test.assertIsNotNone(png_size(os.path.join(prefix, DOC, picture)), picture)
    check_desktop_entry(test, os.path.join(prefix, DESKTOP))


def check_desktop_entry(test, path):
    run = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    test.assertEqual(run.returncode, 0, run.stdout + run.stderr)
    test.assertEqual(run.stdout + run.stderr, "", "desktop-file-validate warns")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    section = entry["Desktop Entry"]
    test.assertEqual(section["Name"], "Brisendal")
    test.assertEqual(section["Exec"].split()[0], "brisendal")
    test.assertEqual(section["Icon"], "brisendal")
