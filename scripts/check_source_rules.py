#!/usr/bin/env python3
"""Source rules the compiler cannot see, over the library folders of src/:

- verse-identifiers: code outside the corpus library takes a verse identifier apart (or puts one
  together) by hand. corpus::VerseID, corpus::Canon and the one reference grammar are the only places
  that may: a hand-written `id / 1'000'000` or `id % 1000` silently disagrees the day the encoding
  changes.
- include-direction: a library includes a header of a library that is not below it in the tier table
  (an upward or sideways include), or sits in a folder the table does not name. Every library's
  include path is the whole of src/, so only this check keeps the tiers.
- sqlite: sqlite3.h included outside the corpus library, whose SQLiteDB is the one place that speaks
  to SQLite.

Usage: check_source_rules.py [--check NAME]... [ROOT]
ROOT defaults to the repository's src/; with no --check every check runs. Exit status 1 when any
check found something, each finding printed as `path:line: what: the line`.
"""
import argparse
import os
import re
import sys

# ---- the tiers -------------------------------------------------------------------------------
# Each library (a top-level folder of src/) with the libraries whose headers it may include besides
# its own. Tier 1 depends on nothing of ours; the engines on tier 1; desk and the view libraries on
# tiers 1–2 (the views take what they need of the desk as values or callbacks); modules beside desk;
# app on everything.
TIER1 = {"platform", "corpus", "layout_model", "dialogue_format"}
TIER2 = {"VaultKit", "semantic"}
TIERS = {
    # tier 1
    "platform": set(),
    "corpus": set(),
    "layout_model": set(),
    "dialogue_format": set(),
    # tier 2: the engines
    "VaultKit": TIER1,
    "semantic": TIER1,
    # tier 3: the desk, the modules beside it, and the view libraries
    "desk": TIER1 | TIER2,
    "modules": {"platform", "corpus", "desk"},
    "DodozadAre": TIER1 | TIER2,
    "VaultKitEditor": TIER1 | TIER2,
    # tier 4: widgets and wiring
    "app": TIER1 | TIER2 | {"desk", "modules", "DodozadAre", "VaultKitEditor"},
}

# ---- the patterns ----------------------------------------------------------------------------
# Identifier arithmetic: a multiplication or division by a million (not a longer number such as
# 1'000'000'000), a remainder by a thousand, and the canon's identifier bounds.
IDENTIFIER_RULES = [
    (re.compile(r"[*/]\s*1'?000'?000\b(?!')"), "book arithmetic on a verse identifier"),
    (re.compile(r"%\s*1'?000\b(?![.'])"), "chapter or verse taken from an identifier by hand"),
    (re.compile(r"\b6[67]'?[09]{3}'?[09]{3}\b"), "canon bounds written by hand"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

CHECKS = ("verse-identifiers", "include-direction", "sqlite")


def sources(root):
    """(library, path) of every .cpp and .h below root, in a stable order."""
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        rel = os.path.relpath(folder, root)
        if rel == ".":
            continue
        library = rel.split(os.sep, 1)[0]
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield library, os.path.join(folder, name)


def lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, start=1):
            yield number, line


def verse_identifiers(library, path):
    if library == "corpus":
        return
    for number, line in lines(path):
        code = line.split("//", 1)[0]
        for pattern, why in IDENTIFIER_RULES:
            if pattern.search(code):
                yield f"{path}:{number}: {why}: {line.strip()}"


def include_direction(library, path, libraries, unplaced):
    if library not in TIERS:
        if library not in unplaced:  # once a library, at its first file
            unplaced.add(library)
            yield f"{path}:1: library '{library}' is not in the tier table of {os.path.basename(__file__)}"
        return
    allowed = TIERS[library] | {library}
    for number, line in lines(path):
        match = INCLUDE.match(line)
        if not match or match.group(1) != '"' or "/" not in match.group(2):
            continue
        target = match.group(2).split("/", 1)[0]
        if target in libraries and target not in allowed:
            below = ", ".join(sorted(TIERS[library])) or "no other library"
            yield (f"{path}:{number}: {library} includes a header of {target} "
                   f"(it may include {below}): {line.strip()}")


def sqlite(library, path):
    if library == "corpus":
        return
    for number, line in lines(path):
        match = INCLUDE.match(line)
        if match and os.path.basename(match.group(2)) == "sqlite3.h":
            yield f"{path}:{number}: sqlite3.h outside the corpus library (use corpus::SQLiteDB): {line.strip()}"


def violations(root, checks=CHECKS):
    # Any top-level folder is a library an include may name, whether or not the table knows it.
    libraries = set(TIERS) | {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}
    unplaced = set()
    for library, path in sources(root):
        if "verse-identifiers" in checks:
            yield from verse_identifiers(library, path)
        if "include-direction" in checks:
            yield from include_direction(library, path, libraries, unplaced)
        if "sqlite" in checks:
            yield from sqlite(library, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--check", action="append", choices=CHECKS,
                        help="run only this check (repeatable); every check by default")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "src"))
    args = parser.parse_args()
    found = list(violations(args.root, tuple(args.check or CHECKS)))
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} place(s) break the source rules (see scripts/check_source_rules.py).",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
