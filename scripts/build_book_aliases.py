#!/usr/bin/env python3
"""Writes books.json, the book-alias table of the reference grammar.

Every alias is in the lookup's normalised form (lower case, letters and digits only). Numbered
books take the prefixes "1"/"i"/"first", "2"/"ii"/"second", "3"/"iii"/"third" (two-letter
abbreviations only after a digit). The table refuses to
be written when two books would share an alias, so a lookup never depends on file order.

Usage: build_book_aliases.py --products | --out FOLDER
"""
import json
import os
import re
import sys
import tempfile

# (name, abbreviations without the number prefix)
BOOKS = [
    ("Genesis", ["gen", "ge", "gn"]),
    ("Exodus", ["exod", "exo", "ex"]),
    ("Leviticus", ["lev", "le", "lv"]),
    ("Numbers", ["num", "nu", "nm", "numb"]),
    ("Deuteronomy", ["deut", "de", "dt", "deu"]),
    ("Joshua", ["josh", "jos", "jsh"]),
    ("Judges", ["judg", "jdg", "jg", "jdgs"]),
    ("Ruth", ["rut", "ru", "rth"]),
    ("1 Samuel", ["sam", "sa", "sm", "samuel"]),
    ("2 Samuel", ["sam", "sa", "sm", "samuel"]),
    ("1 Kings", ["kgs", "ki", "kin", "kings"]),
    ("2 Kings", ["kgs", "ki", "kin", "kings"]),
    ("1 Chronicles", ["chr", "chron", "ch", "chronicles"]),
    ("2 Chronicles", ["chr", "chron", "ch", "chronicles"]),
    ("Ezra", ["ezr"]),
    ("Nehemiah", ["neh", "ne"]),
    ("Esther", ["esth", "est", "es"]),
    ("Job", ["jb"]),
    ("Psalms", ["ps", "psa", "psalm", "pss", "psm"]),
    ("Proverbs", ["prov", "pro", "prv", "pr"]),
    ("Ecclesiastes", ["eccl", "eccles", "ecc", "ec", "qoh"]),
    ("Song of Solomon", ["song", "sos", "songofsongs", "canticles", "cant", "sg"]),
    ("Isaiah", ["isa"]),
    ("Jeremiah", ["jer", "je", "jr"]),
    ("Lamentations", ["lam", "la"]),
    ("Ezekiel", ["ezek", "eze", "ezk"]),
    ("Daniel", ["dan", "da", "dn"]),
    ("Hosea", ["hos", "ho"]),
    ("Joel", ["joe", "jl"]),
    ("Amos", []),
    ("Obadiah", ["obad", "ob", "oba"]),
    ("Jonah", ["jon", "jnh"]),
    ("Micah", ["mic", "mc"]),
    ("Nahum", ["nah", "na"]),
    ("Habakkuk", ["hab", "hb"]),
    ("Zephaniah", ["zeph", "zep", "zp"]),
    ("Haggai", ["hag", "hg"]),
    ("Zechariah", ["zech", "zec", "zc"]),
    ("Malachi", ["mal", "ml"]),
    ("Matthew", ["matt", "mat", "mt"]),
    ("Mark", ["mrk", "mk", "mr"]),
    ("Luke", ["luk", "lk"]),
    ("John", ["jn", "jhn", "joh"]),
    ("Acts", ["act", "ac"]),
    ("Romans", ["rom", "ro", "rm"]),
    ("1 Corinthians", ["cor", "co", "corinthians"]),
    ("2 Corinthians", ["cor", "co", "corinthians"]),
    ("Galatians", ["gal", "ga"]),
    ("Ephesians", ["eph", "ephes"]),
    ("Philippians", ["phil", "php", "pp"]),
    ("Colossians", ["col"]),
    ("1 Thessalonians", ["thess", "thes", "th", "thessalonians"]),
    ("2 Thessalonians", ["thess", "thes", "th", "thessalonians"]),
    ("1 Timothy", ["tim", "ti", "timothy"]),
    ("2 Timothy", ["tim", "ti", "timothy"]),
    ("Titus", ["tit"]),
    ("Philemon", ["philem", "phm", "pm", "phlm"]),
    ("Hebrews", ["heb"]),
    ("James", ["jas", "jm"]),
    ("1 Peter", ["pet", "pe", "pt", "peter"]),
    ("2 Peter", ["pet", "pe", "pt", "peter"]),
    ("1 John", ["jn", "jhn", "joh", "john"]),
    ("2 John", ["jn", "jhn", "joh", "john"]),
    ("3 John", ["jn", "jhn", "joh", "john"]),
    ("Jude", ["jud", "jd"]),
    ("Revelation", ["rev", "re", "revelations", "apocalypse", "apoc"]),
]

PREFIXES = {"1": ["1", "i", "first"], "2": ["2", "ii", "second"], "3": ["3", "iii", "third"]}


def normalise(text):
    return "".join(c for c in text.lower() if c.isalnum())


def table():
    books, owner = [], {}
    for num, (name, abbreviations) in enumerate(BOOKS, start=1):
        number, _, rest = name.partition(" ")
        if number in PREFIXES:
            stems = [rest] + abbreviations
            # Two-letter stems only after a digit: "isa" must stay Isaiah, not "I Sa".
            aliases = [normalise(p + s) for p in PREFIXES[number] for s in stems
                       if p == number or len(s) >= 3]
        else:
            aliases = [normalise(name)] + [normalise(a) for a in abbreviations]
        unique = []
        for alias in aliases:
            if alias in unique:
                continue
            if alias in owner:
                raise SystemExit(f"alias {alias!r} of {name} already belongs to {owner[alias]}")
            owner[alias] = name
            unique.append(alias)
        assert normalise(name) in unique, name
        books.append({"num": num, "name": name, "aliases": unique})
    assert len(books) == 66
    return {"books": books}


def main(argv):
    if argv[1:] == ["--products"]:
        print("books.json")
        return
    if len(argv) != 3 or argv[1] != "--out":
        raise SystemExit(__doc__)
    folder = argv[2]
    os.makedirs(folder, exist_ok=True)
    # One book per line keeps the file readable and its diffs small.
    rows = [json.dumps(b, ensure_ascii=False) for b in table()["books"]]
    text = '{"books": [\n ' + ",\n ".join(rows) + "\n]}\n"
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".books.json.")
    with os.fdopen(fd, "w", encoding="utf-8") as out:
        out.write(text)
    os.chmod(tmp, 0o644)
    os.replace(tmp, os.path.join(folder, "books.json"))


if __name__ == "__main__":
    main(sys.argv)
