#!/usr/bin/env python3
"""Fails when code outside the corpus library takes a verse identifier apart (or puts one together)
by hand. corpus::VerseID, corpus::Canon and the one reference grammar are the only places that may:
a hand-written `id / 1'000'000` or `id % 1000` silently disagrees the day the encoding changes.

Usage: check_source_rules.py [ROOT]   (ROOT defaults to the repository's src/; its corpus/ is exempt)
"""
import os
import re
import sys

# Identifier arithmetic: a multiplication or division by a million (not a longer number such as
# 1'000'000'000), a remainder by a thousand, and the canon's identifier bounds.
RULES = [
    (re.compile(r"[*/]\s*1'?000'?000\b(?!')"), "book arithmetic on a verse identifier"),
    (re.compile(r"%\s*1'?000\b(?![.'])"), "chapter or verse taken from an identifier by hand"),
    (re.compile(r"\b6[67]'?[09]{3}'?[09]{3}\b"), "canon bounds written by hand"),
]


def violations(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == "corpus" or rel.startswith("corpus" + os.sep):
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, start=1):
                    code = line.split("//", 1)[0]
                    for pattern, why in RULES:
                        if pattern.search(code):
                            yield f"{path}:{number}: {why}: {line.strip()}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    found = list(violations(root))
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} place(s) decode verse identifiers by hand: use corpus::VerseID.", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
