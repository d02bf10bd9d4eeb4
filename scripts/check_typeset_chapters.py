#!/usr/bin/python3
"""Checks the typeset chapters in resources/Chapters against the KJV text of the SWORD module
engKJV2006eb (Debian's sword-text-kjv, read with python3-sword).

For every file: the blocks of each verse, joined and re-spaced as the reader joins them, must give
the verse's text exactly, and every verse of the chapter must be there. Prints one line per fault and
exits 1 when there is any. Usage: scripts/check_typeset_chapters.py [FILE ...]
"""
import glob
import html
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def verse_text(raw):
    """Plain verse text from the module's OSIS entry: notes and titles dropped with their bodies,
    the pilcrow dropped, added (transChange) words kept, whitespace collapsed."""
    raw = re.sub(r"<note\b[^>]*/>", "", raw)
    raw = re.sub(r"<note\b.*?</note>", "", raw, flags=re.S)
    raw = re.sub(r"<title\b[^>]*/>", "", raw)
    raw = re.sub(r"<title\b.*?</title>", "", raw, flags=re.S)
    raw = re.sub(r"<[^>]+>", "", raw)
    return " ".join(html.unescape(raw).replace("\u00b6", "").split())


class Scripture:
    def __init__(self):
        try:
            import Sword
        except ImportError:
            sys.exit("python3-sword is missing: install it (scripts/install-deps.sh)")
        self.sword = Sword
        self.manager = Sword.SWMgr()  # must outlive the module
        self.module = self.manager.getModule("engKJV2006eb")
        if self.module is None:
            sys.exit("the SWORD module engKJV2006eb is missing: install sword-text-kjv")

    def chapter(self, book, number):
        verses, v = {}, 1
        while True:
            key = self.sword.VerseKey(f"{book} {number}:{v}")
            if key.getChapter() != number or key.getVerse() != v:
                break
            self.module.setKey(key)
            found = self.sword.VerseKey(self.module.getKey())
            if found.getChapter() != number or found.getVerse() != v:
                break
            verses[v] = verse_text(self.module.getRawEntry())
            v += 1
        return verses


def plain_text(block):
    if "lines" in block and block["lines"] is not None:
        return " ".join(line["text"] for line in block["lines"])
    return block.get("text") or ""


def check(path, scripture):
    faults = []
    with open(path, encoding="utf-8") as f:
        chapter = json.load(f)
    parts = {}
    for block in chapter["blocks"]:
        parts.setdefault(int(block["v"]), []).append(plain_text(block))
    typeset = {v: " ".join(" ".join(texts).split()) for v, texts in parts.items()}
    kjv = scripture.chapter(chapter["book"], int(chapter["chapter"]))
    if not kjv:
        return [f"{path}: no such chapter in the KJV: {chapter['book']} {chapter['chapter']}"]
    for v in sorted(set(kjv) | set(typeset)):
        if v not in typeset:
            faults.append(f"{path}: verse {v} missing")
        elif v not in kjv:
            faults.append(f"{path}: verse {v} is not in the KJV chapter")
        elif typeset[v] != kjv[v]:
            faults.append(f"{path}: verse {v} differs\n  typeset: {typeset[v]}\n  KJV:     {kjv[v]}")
    return faults


def main():
    files = sys.argv[1:] or sorted(glob.glob(os.path.join(ROOT, "resources", "Chapters", "*.json")))
    scripture = Scripture()
    faults = [fault for path in files for fault in check(path, scripture)]
    for fault in faults:
        print(fault)
    print(f"{len(files)} chapters checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
