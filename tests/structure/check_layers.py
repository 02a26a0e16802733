#!/usr/bin/env python3
"""Keeps the source folders in their layers.

    check_layers.py ROOT TABLE

TABLE lists, for every source folder, the folders its files may include
("folder: other other ..."; "#" starts a comment). The check fails when

  - a file includes a header of a folder its line does not name,
  - a source folder has no line (a new folder takes its place on purpose),
  - a quoted include names no file of the tree, or
  - the table itself lets a folder reach itself again (a circle, however
    long), so that the layers cannot decay by one more allowed edge.

An include's folder is the folder of the file it names: a path relative to
the including file's folder when such a file is there, else relative to
ROOT. System headers (<...>) are not looked at.
"""
import os
import re
import sys

SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Folders of the tree that hold no layered code (the tests include what
# they test; the build writes generated/ into the build tree).
NOT_LAYERED = {"tests", "build", "docs", "scripts", "cmake", ".ci", ".git"}


def read_table(path):
    table = {}
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, rest = line.partition(":")
            folder = folder.strip()
            if not sep or not folder:
                problems.append(f"{path}:{number}: not a 'folder: folders' line")
                continue
            if folder in table:
                problems.append(f"{path}:{number}: {folder} has a line already")
            table[folder] = set(rest.split())
    return table, problems


def find_circle(table):
    """A list of folders that leads back to its first one, or None."""
    state = {}

    def visit(folder, trail):
        state[folder] = "open"
        trail.append(folder)
        for other in sorted(table.get(folder, ())):
            if state.get(other) == "open":
                return trail[trail.index(other):] + [other]
            if other not in state:
                found = visit(other, trail)
                if found:
                    return found
        trail.pop()
        state[folder] = "done"
        return None

    for folder in sorted(table):
        if folder not in state:
            found = visit(folder, [])
            if found:
                return found
    return None


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in NOT_LAYERED or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXT):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def included_folder(root, including, target):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.isfile(os.path.join(root, beside)):
        return os.path.dirname(beside)
    if os.path.isfile(os.path.join(root, target)):
        return os.path.dirname(os.path.normpath(target))
    return None


def check(root, table_path):
    table, problems = read_table(table_path)
    circle = find_circle(table)
    if circle:
        problems.append("the table lets a folder include itself again: " + " -> ".join(circle))
    unlisted = set()
    for rel in source_files(root):
        folder = os.path.dirname(rel)
        if folder not in table:
            if folder not in unlisted:
                problems.append(f"{folder}: a source folder with no line in the table")
                unlisted.add(folder)
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                other = included_folder(root, rel, target)
                if other is None:
                    problems.append(f'{rel}:{number}: #include "{target}" names no file of the tree')
                elif other != folder and other not in table[folder]:
                    problems.append(f'{rel}:{number}: #include "{target}" ({folder} -> {other} is not allowed)')
    return problems


def main(argv):
    if len(argv) != 3:
        print("usage: check_layers.py ROOT TABLE", file=sys.stderr)
        return 2
    problems = check(argv[1], argv[2])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} layering problem(s)")
        return 1
    print("every include goes down its layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
