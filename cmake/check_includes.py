#!/usr/bin/env python3
"""The include check of engine/ and game/, on what the compiler actually includes.

Every translation unit of engine/ and game/ in a compile_commands.json is run through its own
compiler's preprocessor with -H, which prints each header it opens, nested by depth. That gives every
include edge (which file opened which header) as the compiler resolved it: relative includes, ".."
in paths, macro includes and headers in subfolders all end up as real paths. Each edge is checked:

- engine/ and game/ include nothing of apps/ or tests/; engine/ includes nothing of game/;
- outside engine/backends/, engine/ and game/ include no backend header (engine/backends/) and no
  header of emscripten (emscripten.h, emscripten/...): only the backends and apps/ talk to the browser;
- a file of engine/FOLDER/ includes engine/ headers only of the folders its floor may include, and a
  file of game/FOLDER/ game/ headers only of the folders its library may include (one rules file for
  each: one line "folder:allowed,allowed,..."); a file in a separate folder of game/ (the scenes)
  includes no other header of its own folder but its own;
- every folder of engine/ and of game/ has a rule.

Headers in a backend's compat/ folder (engine/backends/NAME/compat/) stand in for an outside library
(the browser build's FreeType and pugixml, found by those libraries' own names) and count as outside
headers, as the library's own would; the stand-ins' sources are backend units like any other.

Prints one line per refused include and exits 1; exits 0 when every include keeps to the floors. A
cache (--cache) keeps each unit's edges until its command or one of its files changes.

usage: check_includes.py --root DIR --compile-commands FILE --game-rules FILE --engine-rules FILE
                         [--separate scenes] [--cache FILE] [--jobs N]
                         [--stamp FILE]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

HEADER_LINE = re.compile(r"^(\.+) (.+)$")
# Options of a compile command that name outputs or dependency files: dropped for the preprocessor run.
DROP_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROP_ALONE = {"-c", "-MD", "-MMD", "-M", "-MM", "-MP"}


def preprocessor_command(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in DROP_WITH_VALUE:
            skip = True
            continue
        if word in DROP_ALONE or (word.startswith("-o") and len(word) > 2) or word.startswith("-MF"):
            continue
        out.append(word)
    return out + ["-E", "-H", "-o", os.devnull]


def edges_of(entry):
    """(source, [(includer, included)], [every file opened], error text or None)."""
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    command = preprocessor_command(entry)
    run = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, errors="replace")
    stack = [source]
    edges = []
    files = {source}
    for line in run.stderr.splitlines():
        match = HEADER_LINE.match(line)
        if not match:
            continue
        depth = len(match.group(1))
        header = os.path.realpath(os.path.join(entry["directory"], match.group(2)))
        del stack[depth:]
        if len(stack) < depth:  # a line out of order: attribute it to the deepest file known
            depth = len(stack)
        edges.append((stack[depth - 1], header))
        stack.append(header)
        files.add(header)
    error = None
    if run.returncode != 0:
        error = "\n".join(l for l in run.stderr.splitlines() if not HEADER_LINE.match(l))[:2000]
    return source, edges, sorted(files), error


def stamp_of(files):
    stamps = {}
    for path in files:
        try:
            stamps[path] = os.stat(path).st_mtime_ns
        except OSError:
            stamps[path] = -1
    return stamps


def load_rules(path):
    rules = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            line = line.strip()
            if ":" in line:
                folder, allowed = line.split(":", 1)
                rules[folder] = [a for a in allowed.split(",") if a]
    return rules


# A header of emscripten's own, wherever its include directory is.
EMSCRIPTEN_HEADER = re.compile(r"(^|/)include/emscripten(\.h$|/)")


def place(root, path):
    """The path relative to the root as a list of parts, or None outside it."""
    rel = os.path.relpath(path, root)
    if rel.startswith(".."):
        return None
    return rel.split(os.sep)


def is_stand_in(parts):
    """True for a header in engine/backends/NAME/compat/: a stand-in for an outside library."""
    return len(parts) > 4 and parts[0] == "engine" and parts[1] == "backends" and parts[3] == "compat"


def check_floor(tree, rules, folder, target):
    """The reason a file of TREE/FOLDER/ may not include one of TREE/TARGET/, or None."""
    if folder not in rules:
        return None  # reported once as a folder without a rule
    if target not in rules:
        return "%s/%s/ is not a floor of %s/Floors.cmake" % (tree, target, tree)
    if target not in rules[folder]:
        return "%s/%s/ may include only %s/{%s}/" % (tree, folder, tree, ", ".join(rules[folder]))
    return None


def check_edge(root, rules, engine_rules, separate, includer, included):
    """The reason this include is refused, or None."""
    a = place(root, includer)
    if a is None or a[0] not in ("engine", "game"):
        return None
    in_backend = a[0] == "engine" and len(a) > 2 and a[1] == "backends"
    if EMSCRIPTEN_HEADER.search(included.replace(os.sep, "/")) and not in_backend:
        return "only engine/backends/ and apps/ include emscripten headers"
    b = place(root, included)
    if b is None or is_stand_in(b):
        return None
    if b[0] in ("apps", "tests"):
        return "%s/ includes nothing of %s/" % (a[0], b[0])
    if a[0] == "engine":
        if b[0] == "game":
            return "engine/ includes nothing of game/"
        if b[0] == "engine" and len(b) > 2 and b[1] == "backends" and a[1] != "backends":
            return "only engine/backends/ includes a backend header"
        if b[0] == "engine" and len(a) > 2 and len(b) > 2:
            return check_floor("engine", engine_rules, a[1], b[1])
        return None
    # a file of game/
    if b[0] == "engine":
        if len(b) > 2 and b[1] == "backends":
            return "the game includes no backend header"
        return None
    if b[0] != "game" or len(a) < 3 or len(b) < 3:
        return None
    folder, target = a[1], b[1]
    if folder not in rules:
        return None  # reported once as a folder without a rule
    own = os.path.splitext(a[-1])[0]
    if target == folder and folder in separate and os.path.splitext(b[-1])[0] != own:
        return "a file of game/%s/ includes no other header of its folder" % folder
    return check_floor("game", rules, folder, target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--game-rules", required=True)
    parser.add_argument("--engine-rules", required=True)
    parser.add_argument("--separate", default="")
    parser.add_argument("--cache")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--stamp")
    args = parser.parse_args()

    root = os.path.realpath(args.root)
    rules = load_rules(args.game_rules)
    engine_rules = load_rules(args.engine_rules)
    separate = [s for s in args.separate.split(",") if s]
    with open(args.compile_commands, encoding="utf-8") as text:
        entries = json.load(text)
    units = {}
    for entry in entries:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        parts = place(root, source)
        if parts and parts[0] in ("engine", "game"):
            units.setdefault(source, entry)

    cache = {}
    if args.cache and os.path.exists(args.cache):
        try:
            with open(args.cache, encoding="utf-8") as text:
                cache = json.load(text)
        except (OSError, ValueError):
            cache = {}
    fresh = {}
    todo = []
    for source, entry in units.items():
        key = " ".join(preprocessor_command(entry))
        known = cache.get(source)
        if known and known["command"] == key and stamp_of(known["stamps"]) == known["stamps"]:
            fresh[source] = known
        else:
            todo.append((source, entry, key))

    errors = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for (source, entry, key), (_, edges, files, error) in zip(
                todo, pool.map(lambda item: edges_of(item[1]), todo)):
            if error is not None:
                errors.append("%s: the preprocessor failed:\n%s" % (os.path.relpath(source, root), error))
                continue
            fresh[source] = {"command": key, "stamps": stamp_of(files), "edges": edges}

    refused = set()
    for known in fresh.values():
        for includer, included in known["edges"]:
            reason = check_edge(root, rules, engine_rules, separate, includer, included)
            if reason:
                refused.add("%s includes %s: %s" % (os.path.relpath(includer, root),
                                                    os.path.relpath(included, root), reason))
    for tree, tree_rules in (("engine", engine_rules), ("game", rules)):
        tree_dir = os.path.join(root, tree)
        if os.path.isdir(tree_dir):
            for child in sorted(os.listdir(tree_dir)):
                if os.path.isdir(os.path.join(tree_dir, child)) and child not in tree_rules:
                    refused.add("%s/%s/ is not a floor of %s/Floors.cmake" % (tree, child, tree))

    if args.cache:
        try:
            with open(args.cache + ".tmp", "w", encoding="utf-8") as text:
                json.dump({s: k for s, k in fresh.items() if s in units}, text)
            os.replace(args.cache + ".tmp", args.cache)
        except OSError:
            pass
    for line in errors:
        print(line)
    for line in sorted(refused):
        print(line)
    if refused or errors:
        print("%d include(s) against the floors of engine/ and game/" % len(refused))
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as text:
            text.write("%d units checked\n" % len(units))
    return 0


if __name__ == "__main__":
    sys.exit(main())
