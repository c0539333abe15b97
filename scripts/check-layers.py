#!/usr/bin/env python3
"""Reads the #include lines under src/ and fails when an include runs up the layers or files include each other
in a circle.

The layers, from the bottom: platform (its core, then its areas database, sound, characters and network, which
include the core and nothing of each other), startup, library, mainwindow, the feature windows (reader,
dictation, recording, desktop, editor: none includes another), shell (the command menu that opens them), app.
A folder includes only itself and the folders below it.

library/ holds no UI: it includes no header of Qt's GUI and widget modules and no message box of the platform.
The GUI headers are the files of those modules under the Qt include folders given with --qt-include (folders
joined by the path separator; the module folders themselves or the folder that holds them), else under the
folder qtpaths6 names; an include written with its module (<QtWidgets/QWidget>) is known without them.
Usage: check-layers.py [--qt-include FOLDERS] [SRC_FOLDER] | --self-test
"""
import os
import re
import subprocess
import sys

PLATFORM_AREAS = {"database", "sound", "characters", "network"}
FEATURES = {"reader", "dictation", "recording", "desktop", "editor"}
RANK = {"platform": 0, "platform-area": 1, "startup": 2, "library": 3, "mainwindow": 4, "feature": 5,
        "shell": 6, "app": 7}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
# Folders that hold no UI, the Qt modules that make one, and the platform headers that show windows.
UI_FREE = {"library"}
GUI_MODULES = {"QtGui", "QtWidgets", "QtPrintSupport", "QtSvg", "QtSvgWidgets", "QtOpenGL", "QtOpenGLWidgets",
               "QtMultimediaWidgets"}
PLATFORM_UI = {"platform/Prompt.h", "platform/Form.h", "platform/FileChooser.h", "platform/QtFileChooser.h"}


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


def sources(src, folder=""):
    """(path below src, text) of every source and header below src/folder, in a fixed order."""
    for root, dirs, files in os.walk(os.path.join(src, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                full = os.path.join(root, name)
                with open(full, encoding="utf-8", errors="replace") as f:
                    yield os.path.relpath(full, src).replace(os.sep, "/"), f.read()


def read_includes(src):
    """{file below src: [included files below src]} for every source and header."""
    return {rel: [inc for inc in INCLUDE.findall(text) if os.path.isfile(os.path.join(src, inc))]
            for rel, text in sources(src)}
    return graph


def gui_headers(folders):
    """The names of the GUI modules' headers found in folders (module folders or folders that hold them)."""
    names = set()
    for folder in folders:
        candidates = [folder] if os.path.basename(os.path.normpath(folder)) in GUI_MODULES else \
            [os.path.join(folder, module) for module in GUI_MODULES]
        for module_folder in candidates:
            if os.path.isdir(module_folder):
                names.update(name for name in os.listdir(module_folder) if name.startswith("Q"))
    return names


def qt_include_folders():
    """The folder of Qt's headers as qtpaths6 or qmake6 names it; empty when neither is found."""
    for command in (["qtpaths6", "--query", "QT_INSTALL_HEADERS"], ["qmake6", "-query", "QT_INSTALL_HEADERS"]):
        try:
            folder = subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            continue
        if folder:
            return [folder]
    return []


def ui_includes(src, gui):
    """The includes of Qt's GUI or widget modules, or of the platform's windows, in the folders without UI."""
    faults = []
    for folder in sorted(UI_FREE):
        for rel, text in sources(src, folder):
            for inc in SYSTEM_INCLUDE.findall(text):
                if inc.split("/")[0] in GUI_MODULES or inc in gui:
                    faults.append(f"{rel} includes <{inc}>: {folder} shows no UI")
            for inc in INCLUDE.findall(text):
                if inc in PLATFORM_UI:
                    faults.append(f"{rel} includes {inc}: {folder} shows no UI")
    return faults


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
        ("the library uses Qt's core", {"library/a.cpp": ["<QString>", "<QtCore/QList>"]}, True),
        ("the library fills no widget", {"library/a.cpp": ["<QTreeWidget>"]}, False),
        ("the library opens no page", {"library/a.cpp": ["<QDesktopServices>"]}, False),
        ("the library names no GUI module", {"library/a.cpp": ["<QtWidgets/QLabel>"]}, False),
        ("the library shows no message box", {"library/a.cpp": ["platform/Prompt.h"], "platform/Prompt.h": []},
         False),
        ("the main window may use widgets", {"mainwindow/a.cpp": ["<QTreeWidget>"]}, True),
    ]
    failed = 0
    for name, files, holds in cases:
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as qt:
            # A made-up Qt include folder: one core module and two GUI modules.
            for module, headers in (("QtCore", ["QString", "QList"]), ("QtWidgets", ["QTreeWidget", "QLabel"]),
                                    ("QtGui", ["QDesktopServices"])):
                os.makedirs(os.path.join(qt, module))
                for header in headers:
                    open(os.path.join(qt, module, header), "w", encoding="utf-8").close()
            for path, includes in files.items():
                os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                with open(os.path.join(src, path), "w", encoding="utf-8") as f:
                    f.writelines(f"#include {inc}\n" if inc.startswith("<") else f'#include "{inc}"\n'
                                 for inc in includes)
            graph = read_includes(src)
            faults = upward_includes(graph) + circles(graph) + ui_includes(src, gui_headers([qt]))
            if (not faults) != holds:
                failed += 1
                print(f"self-test failed: {name}: {faults}")
    print(f"self-test: {len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main():
    args = sys.argv[1:]
    if args == ["--self-test"]:
        return self_test()
    qt_folders = []
    if len(args) >= 2 and args[0] == "--qt-include":
        qt_folders = [folder for folder in args[1].split(os.pathsep) if folder]
        args = args[2:]
    gui = gui_headers(qt_folders or qt_include_folders())
    if not gui:
        print("no Qt include folder found: only includes that name their GUI module are checked")
    src = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "src")
    graph = read_includes(src)
    faults = upward_includes(graph)
    faults += ["include circle: " + " -> ".join(circle) for circle in circles(graph)]
    faults += ui_includes(src, gui)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layers (see docs/architecture.md)")
        return 1
    print(f"layers kept: {len(graph)} files read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
