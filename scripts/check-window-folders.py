#!/usr/bin/env python3
"""Checks the include edges between the window folders of a source tree.

    check-window-folders.py ROOT [--edges]

The window folders stand in layers, lowest first; a file includes headers
of its own folder's layer or of a lower one, and no folders include each
other round in a circle. A folder belongs to the longest layer entry that
is a prefix of it (log/ui/detail is log/ui; app/ui/shared is its own).
Only `#include "..."` lines that name a folder of the tree count. Exit
status 0 when every edge is allowed, 1 with one line per fault otherwise;
--edges prints every folder-to-folder edge with its count as well.
"""
import collections
import os
import re
import sys

# The window layers, lowest first.
LAYERS = [
    ["platform/wx", "resources/ui"],
    ["app/ui/shared"],
    ["profile/ui", "localfs/ui", "log/ui", "session/ui"],
    ["explorer/ui"],
    ["app/ui"],
]
# Engine folders are below every window folder; their own order is not
# checked here.
ENGINE = ["app", "profile", "session", "actions", "localfs", "explorer", "log", "resources", "platform"]
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(folder):
    """(rank, layer folder) of a window folder, or None for any other."""
    best = None
    for rank, names in enumerate(LAYERS):
        for name in names:
            if (folder == name or folder.startswith(name + "/")) and (best is None or len(name) > len(best[1])):
                best = (rank, name)
    return best


def is_window_folder(folder):
    parts = folder.split("/")
    return (len(parts) > 1 and parts[0] in ENGINE and parts[1] == "ui") or folder.startswith("platform/wx")


def collect_edges(root):
    """{(folder, file name): [included path]} over the window folders' files."""
    edges = collections.defaultdict(list)
    for top in ENGINE:
        for here, _, files in os.walk(os.path.join(root, top)):
            folder = os.path.relpath(here, root).replace(os.sep, "/")
            if not is_window_folder(folder):
                continue
            for name in files:
                if not name.endswith(SOURCES):
                    continue
                with open(os.path.join(here, name), encoding="utf-8", errors="replace") as source:
                    for line in source:
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = os.path.dirname(match.group(1))
                        if target and os.path.isdir(os.path.join(root, target)):
                            edges[(folder, name)].append(match.group(1))
    return edges


def circles(graph):
    """The strongly connected parts of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1]
    faults = []
    graph = collections.defaultdict(set)
    counts = collections.defaultdict(collections.Counter)
    for (folder, name), headers in sorted(collect_edges(root).items()):
        mine = layer_of(folder)
        if mine is None:
            faults.append(f"{folder}/{name}: {folder} is a window folder of no layer")
            continue
        for header in headers:
            target = os.path.dirname(header)
            if not is_window_folder(target):
                continue  # the engine lies below every window layer
            theirs = layer_of(target)
            if theirs is None:
                faults.append(f'{folder}/{name}: #include "{header}": {target} is a window folder of no layer')
                continue
            if theirs[1] == mine[1]:
                continue
            counts[mine[1]][theirs[1]] += 1
            graph[mine[1]].add(theirs[1])
            if theirs[0] > mine[0]:
                faults.append(f'{folder}/{name}: #include "{header}": {theirs[1]} lies above {mine[1]}')
    for part in circles(graph):
        faults.append("window folders include each other: " + " <-> ".join(part))
    if "--edges" in argv:
        for source in sorted(counts):
            print(source, "->", ", ".join(f"{t} {n}" for t, n in sorted(counts[source].items())))
    for fault in faults:
        print(fault)
    if not faults:
        print("the window folders include only their own layer and the ones below, in no circle")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
