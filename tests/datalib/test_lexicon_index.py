"""Unit tests of the Strong's full-text rows (run by CTest with /usr/bin/python3): which tagged words
count as renderings, how often they stand in a row, and that the rank then orders rows by them in a
real FTS5 table."""
import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib import lexicon_index as li  # noqa: E402

STOP = {"is", "my", "the", "of", "a"}


class Renderings(unittest.TestCase):
    def test_only_the_naming_words_of_a_tagged_phrase_count_and_for_every_number(self):
        cases = [
            ("is my shepherd", ["shepherd"]),
            ("The LORD'S", ["lord"]),           # case folded, the "s" after the apostrophe too short
            ("of", []),
            ("well-beloved", ["well", "beloved"]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(li.rendering_words(text, STOP), expected)
        words, totals = li.rendering_counts(
            [("shepherd", ["H7462"]), ("is my shepherd", ["H7462", "H8802"]), ("the", ["H7462"])], STOP)
        self.assertEqual(words["H7462"], {"shepherd": 2})
        self.assertEqual(words["H8802"], {"shepherd": 1})
        self.assertEqual(totals["H7462"], 3)  # every tagged word counts toward how often it occurs

    def test_repeats_grow_with_the_count_and_stop_at_the_cap(self):
        for count, expected in [(0, 0), (1, 1), (3, 2), (16, 4), (239, 15), (5000, li.REPEAT_CAP)]:
            with self.subTest(count=count):
                self.assertEqual(li.repeats(count), expected)


class Rows(unittest.TestCase):
    entries = [
        ("G1", "λ", "pistis", "persuasion:—faith"),
        ("G2", "λ", "apistia", "want of faith, unfaithfulness:—unbelief"),
        ("G3", "λ", "agape", "love"),
        ("G4", "λ", "agapetos", "beloved"),
    ]
    words = {"G1": {"faith": 239}, "G2": {"unbelief": 12}, "G3": {"love": 85}, "G4": {"beloved": 56}}
    totals = {"G1": 243, "G2": 12, "G3": 116, "G4": 62}

    def test_every_row_is_padded_to_one_length(self):
        rows = li.index_rows(self.entries, self.words, self.totals)
        self.assertEqual(len(rows), len(self.entries))
        lengths = {sum(li.token_count(text) for text in row[1:]) for row in rows}
        self.assertEqual(len(lengths), 1, lengths)
        self.assertEqual(len(rows[0]), len(li.COLUMNS))

    def test_the_rank_leads_with_the_entry_rendered_by_the_word_most_often(self):
        db = sqlite3.connect(":memory:")
        columns = ", ".join(c + (" UNINDEXED" if c == "id" else "") for c in li.COLUMNS)
        db.execute(f"CREATE VIRTUAL TABLE t USING fts5({columns}, tokenize='unicode61 remove_diacritics 2')")
        db.executemany("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                       li.index_rows(self.entries, self.words, self.totals))
        db.execute("INSERT INTO t(t, rank) VALUES ('rank', ?)", (li.RANK,))
        for query, first in [("faith*", "G1"),    # G2's definition says faith twice; G1 is rendered "faith"
                             ("agape*", "G3")]:   # both transliterations begin so; G3 occurs more often
            with self.subTest(query=query):
                found = [r[0] for r in db.execute("SELECT id FROM t WHERE t MATCH ? ORDER BY rank", (query,))]
                self.assertEqual(found[0], first, found)


if __name__ == "__main__":
    unittest.main()
