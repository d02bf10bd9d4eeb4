#!/usr/bin/env python3
"""Source rules the compiler cannot see, over the library folders of src/:

- verse-identifiers: code outside the corpus library takes a verse identifier apart (or puts one
  together) by hand. corpus::VerseID, corpus::Canon and the one reference grammar are the only places
  that may: a hand-written `id / 1'000'000` or `id % 1000` silently disagrees the day the encoding
  changes. A divisor kept in a named constant or a std::div by it is the same arithmetic.
- include-direction: a library includes a header of a library that is not below it in the tier table
  (an upward or sideways include), however the include is spelled ("desk/…", <desk/…>, "../desk/…"),
  or sits in a folder the table does not name; inside app, a feature folder includes another that is
  not below it in the app table. The compiler keeps the tiers of the libraries too (each library's
  include root holds only its own folder), but not a relative spelling, which finds any file.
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
# The same arithmetic through a named constant: a name defined as a thousand or a million in the
# file, then used as a divisor, a remainder or a factor, or given to std::div.
FACTOR_DEFINITION = re.compile(r"\b(\w+)\s*(?:=|\{)\s*1'?000(?:'?000)?\s*[;},]")
DIV_CALL = re.compile(r"\b(?:std::)?l{0,2}div\s*\(([^;]*)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# ---- the feature folders of app --------------------------------------------------------------
# Below every feature: the shared popovers, the sessions and what every tab body is built on (tabs).
# Above them: the pane machinery (panes), the screenshot and probe modes (capture) and the window
# (shell). A file directly in app/ (main.cpp) stands with the window.
APP_BASE = {"sessions", "popovers", "tabs"}
APP_FEATURES = {"notes", "atlas", "people", "research", "scripture", "commentary", "topics", "reference"}
APP_TIERS = {
    "sessions": set(),
    "popovers": set(),
    "tabs": {"sessions"},
    "modules": {"sessions"},
    "notes": APP_BASE,
    "atlas": APP_BASE,
    "research": APP_BASE,
    "scripture": APP_BASE,
    "topics": APP_BASE,
    "people": APP_BASE | {"notes"},
    "reference": APP_BASE | {"notes"},
    "commentary": APP_BASE | {"scripture"},
    "panes": APP_BASE | APP_FEATURES,
    "capture": APP_BASE | {"research"},
}
APP_TOP = {"shell", ""}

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
    code_lines = [(number, line, line.split("//", 1)[0]) for number, line in lines(path)]
    factors = {m.group(1) for _, _, code in code_lines for m in FACTOR_DEFINITION.finditer(code)}
    by_name = re.compile(r"[*/%]\s*(?:" + "|".join(map(re.escape, sorted(factors))) + r")\b") if factors else None
    thousand = re.compile(r"\b1'?000(?:'?000)?\b(?!')")
    for number, line, code in code_lines:
        for pattern, why in IDENTIFIER_RULES:
            if pattern.search(code):
                yield f"{path}:{number}: {why}: {line.strip()}"
        if by_name and by_name.search(code):
            yield f"{path}:{number}: a verse identifier taken apart through a named constant: {line.strip()}"
        for call in DIV_CALL.finditer(code):
            arguments = call.group(1)
            if thousand.search(arguments) or any(re.search(rf"\b{re.escape(f)}\b", arguments) for f in factors):
                yield f"{path}:{number}: a verse identifier taken apart by std::div: {line.strip()}"


def included_folder(root, path, spelled):
    """The src-relative folders ([library, feature…]) an include names: a path from src/ as written, or
    one relative to the including file that resolves inside src/."""
    if spelled.startswith("."):
        resolved = os.path.normpath(os.path.join(os.path.dirname(path), spelled))
        relative = os.path.relpath(resolved, root)
        if relative.startswith(".."):
            return []
        return relative.split(os.sep)[:-1]
    return spelled.split("/")[:-1]


def app_feature(root, path):
    parts = os.path.relpath(path, root).split(os.sep)
    return parts[1] if len(parts) > 2 else ""


def include_direction(root, library, path, libraries, unplaced):
    if library not in TIERS:
        if library not in unplaced:  # once a library, at its first file
            unplaced.add(library)
            yield f"{path}:1: library '{library}' is not in the tier table of {os.path.basename(__file__)}"
        return
    allowed = TIERS[library] | {library}
    feature = app_feature(root, path) if library == "app" else None
    if feature is not None and feature not in APP_TIERS and feature not in APP_TOP:
        if ("app", feature) not in unplaced:
            unplaced.add(("app", feature))
            yield f"{path}:1: app folder '{feature}' is not in the app table of {os.path.basename(__file__)}"
        return
    for number, line in lines(path):
        match = INCLUDE.match(line)
        if not match:
            continue
        folders = included_folder(root, path, match.group(2))
        if not folders or folders[0] not in libraries:
            continue
        target = folders[0]
        if target not in allowed:
            below = ", ".join(sorted(TIERS[library])) or "no other library"
            yield (f"{path}:{number}: {library} includes a header of {target} "
                   f"(it may include {below}): {line.strip()}")
        elif target == "app" and feature not in APP_TOP and len(folders) > 1:
            other = folders[1]
            if other != feature and other not in APP_TIERS.get(feature, set()):
                below = ", ".join(sorted(APP_TIERS.get(feature, set()))) or "no other feature"
                yield (f"{path}:{number}: app/{feature} includes a header of app/{other} "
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
            yield from include_direction(root, library, path, libraries, unplaced)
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
