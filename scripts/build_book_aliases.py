#!/usr/bin/env python3
"""Writes books.json, the book-alias table of the reference grammar.

Every alias is in the lookup's normalised form (lower case, letters and digits only). Numbered
books take the prefixes "1"/"i"/"first", "2"/"ii"/"second", "3"/"iii"/"third" (two-letter
abbreviations only after a digit). The terse forms of the installed works are among them: Nave's
("Ge", "Lu", "1Jo"), Abbott-Smith's ("Jo", "Phl", "Ju", "Ca", "Za"), BDB's ("1 S", "2 K", "Is", "Ez", "ψ"). A
one-chapter book's short form read with a chapter ("Jud 5:3") is resolved by the grammar itself
(to Judges). The table refuses to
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
    ("1 Samuel", ["sam", "sa", "sm", "samuel", "s"]),
    ("2 Samuel", ["sam", "sa", "sm", "samuel", "s"]),
    ("1 Kings", ["kgs", "ki", "kin", "kings", "k"]),
    ("2 Kings", ["kgs", "ki", "kin", "kings", "k"]),
    ("1 Chronicles", ["chr", "chron", "ch", "chronicles"]),
    ("2 Chronicles", ["chr", "chron", "ch", "chronicles"]),
    ("Ezra", ["ezr"]),
    ("Nehemiah", ["neh", "ne"]),
    ("Esther", ["esth", "est", "es"]),
    ("Job", ["jb"]),
    ("Psalms", ["ps", "psa", "psalm", "pss", "psm", "ψ"]),
    ("Proverbs", ["prov", "pro", "prv", "pr"]),
    ("Ecclesiastes", ["eccl", "eccles", "ecc", "ec", "qoh"]),
    ("Song of Solomon", ["song", "sos", "songofsongs", "canticles", "cant", "sg", "so", "ct", "ca"]),
    ("Isaiah", ["isa", "is"]),
    ("Jeremiah", ["jer", "je", "jr"]),
    ("Lamentations", ["lam", "la"]),
    ("Ezekiel", ["ezek", "eze", "ezk", "ez"]),
    ("Daniel", ["dan", "da", "dn"]),
    ("Hosea", ["hos", "ho"]),
    ("Joel", ["joe", "jl"]),
    ("Amos", ["am"]),
    ("Obadiah", ["obad", "ob", "oba"]),
    ("Jonah", ["jon", "jnh", "jh"]),
    ("Micah", ["mic", "mc", "mi"]),
    ("Nahum", ["nah", "na"]),
    ("Habakkuk", ["hab", "hb"]),
    ("Zephaniah", ["zeph", "zep", "zp", "ze"]),
    ("Haggai", ["hag", "hg"]),
    ("Zechariah", ["zech", "zec", "zc", "za"]),
    ("Malachi", ["mal", "ml", "ma"]),
    ("Matthew", ["matt", "mat", "mt"]),
    ("Mark", ["mrk", "mk", "mr"]),
    ("Luke", ["luk", "lk", "lu"]),
    ("John", ["jn", "jhn", "joh", "jo"]),
    ("Acts", ["act", "ac"]),
    ("Romans", ["rom", "ro", "rm"]),
    ("1 Corinthians", ["cor", "co", "corinthians"]),
    ("2 Corinthians", ["cor", "co", "corinthians"]),
    ("Galatians", ["gal", "ga"]),
    ("Ephesians", ["eph", "ephes"]),
    ("Philippians", ["phil", "php", "pp", "phl"]),
    ("Colossians", ["col"]),
    ("1 Thessalonians", ["thess", "thes", "th", "thessalonians"]),
    ("2 Thessalonians", ["thess", "thes", "th", "thessalonians"]),
    ("1 Timothy", ["tim", "ti", "timothy"]),
    ("2 Timothy", ["tim", "ti", "timothy"]),
    ("Titus", ["tit"]),
    ("Philemon", ["philem", "phm", "pm", "phlm"]),
    ("Hebrews", ["heb", "he"]),
    ("James", ["jas", "jm", "ja"]),
    ("1 Peter", ["pet", "pe", "pt", "peter"]),
    ("2 Peter", ["pet", "pe", "pt", "peter"]),
    ("1 John", ["jn", "jhn", "joh", "john", "jo"]),
    ("2 John", ["jn", "jhn", "joh", "john", "jo"]),
    ("3 John", ["jn", "jhn", "joh", "john", "jo"]),
    ("Jude", ["jud", "jd", "ju"]),
    ("Revelation", ["rev", "re", "revelations", "apocalypse", "apoc", "ap"]),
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
