#!/usr/bin/env python3
"""Renders the user guide (docs/user-guide.md) as one HTML page beside the
pictures it shows: make-user-guide.py GUIDE.md OUT_FOLDER.

The page is what Help > "Brisendal Web Page..." opens in the desktop's
browser; the pictures it names are copied from the guide's folder into
OUT_FOLDER next to it."""
import html
import os
import re
import shutil
import sys

import markdown


def main():
    if len(sys.argv) != 3:
        print("usage: make-user-guide.py GUIDE.md OUT_FOLDER", file=sys.stderr)
        return 2
    source, out = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    body = markdown.markdown(text, extensions=["tables", "fenced_code"])
    title = "Brisendal"
    first = re.search(r"^# (.+)$", text, re.M)
    if first:
        title = first.group(1).strip()
    os.makedirs(out, exist_ok=True)
    folder = os.path.dirname(os.path.abspath(source))
    for image in sorted(set(re.findall(r'<img [^>]*src="([^"]+)"', body))):
        if "/" in image or ":" in image:
            sys.exit("make-user-guide.py: pictures lie beside the guide: %s" % image)
        shutil.copyfile(os.path.join(folder, image), os.path.join(out, image))
    page = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>%s</title>
<style>
body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }
img { max-width: 100%%; border: 1px solid #ccc; }
code, pre { background: #f3f3f3; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
%s
</body>
</html>
""" % (html.escape(title), body)
    with open(os.path.join(out, "user-guide.html"), "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
