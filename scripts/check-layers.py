#!/usr/bin/env python3
"""Reads the #include lines under src/ and fails when an include runs up the layers or files include each other
in a circle.

The layers, from the bottom: platform (its core, then its areas database, sound, characters and network, which
include the core and nothing of each other), startup, library, mainwindow, the feature windows (reader,
dictation, recording, desktop, editor: none includes another), shell (the command menu that opens them), app.
A folder includes only itself and the folders below it.
Usage: check-layers.py [SRC_FOLDER] | --self-test
"""
import os
import re
import sys

PLATFORM_AREAS = {"database", "sound", "characters", "network"}
FEATURES = {"reader", "dictation", "recording", "desktop", "editor"}
RANK = {"platform": 0, "platform-area": 1, "startup": 2, "library": 3, "mainwindow": 4, "feature": 5,
        "shell": 6, "app": 7}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """The layer of a path below src/ ("mainwindow/frmMarvolen.h"): (name, rank), or None outside the layers."""
    parts = path.split("/")
    top = parts[0]
    if top == "platform":
        if len(parts) > 2 and parts[1] in PLATFORM_AREAS:
            return "platform/" + parts[1], RANK["platform-area"]
        return "platform", RANK["platform"]
    if top in FEATURES:
        return top, RANK["feature"]
    if top in RANK:
        return top, RANK[top]
    return None


def read_includes(src):
    """{file below src: [included files below src]} for every source and header."""
    graph = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            graph[rel] = [inc for inc in INCLUDE.findall(text) if os.path.isfile(os.path.join(src, inc))]
    return graph


def upward_includes(graph):
    faults = []
    for source, includes in graph.items():
        own = layer_of(source)
        if own is None:
            continue
        for inc in includes:
            other = layer_of(inc)
            if other is None or other[0] == own[0]:
                continue
            if other[1] >= own[1]:
                faults.append(f"{source} includes {inc}: {own[0]} may not include {other[0]}")
    return faults


def circles(graph):
    """The include circles between files, each as a list of files."""
    found = []
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                found.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


def self_test():
    """Runs the checks over small made-up trees: each case is its files with their includes, and whether the
    layers hold."""
    import tempfile
    cases = [
        ("downward includes hold", {"mainwindow/a.cpp": ["library/b.h"], "library/b.h": ["platform/c.h"],
                                    "platform/c.h": []}, True),
        ("an include up fails", {"library/a.cpp": ["mainwindow/b.h"], "mainwindow/b.h": []}, False),
        ("the shell opens feature windows", {"shell/a.cpp": ["reader/b.h"], "reader/b.h": ["mainwindow/c.h"],
                                             "mainwindow/c.h": []}, True),
        ("a feature window may not include the shell", {"reader/a.cpp": ["shell/b.h"], "shell/b.h": []}, False),
        ("feature windows do not include each other", {"reader/a.cpp": ["editor/b.h"], "editor/b.h": []}, False),
        ("platform areas use the core", {"platform/sound/a.cpp": ["platform/b.h"], "platform/b.h": []}, True),
        ("the core does not use an area", {"platform/a.cpp": ["platform/sound/b.h"], "platform/sound/b.h": []},
         False),
        ("platform areas do not include each other",
         {"platform/sound/a.cpp": ["platform/database/b.h"], "platform/database/b.h": []}, False),
        ("an include circle fails", {"library/a.h": ["library/b.h"], "library/b.h": ["library/a.h"]}, False),
    ]
    failed = 0
    for name, files, holds in cases:
        with tempfile.TemporaryDirectory() as src:
            for path, includes in files.items():
                os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                with open(os.path.join(src, path), "w", encoding="utf-8") as f:
                    f.writelines(f'#include "{inc}"\n' for inc in includes)
            graph = read_includes(src)
            faults = upward_includes(graph) + circles(graph)
            if (not faults) != holds:
                failed += 1
                print(f"self-test failed: {name}: {faults}")
    print(f"self-test: {len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    graph = read_includes(src)
    faults = upward_includes(graph)
    faults += ["include circle: " + " -> ".join(circle) for circle in circles(graph)]
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layers (see docs/architecture.md)")
        return 1
    print(f"layers kept: {len(graph)} files read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
