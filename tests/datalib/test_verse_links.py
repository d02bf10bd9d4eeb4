"""Unit tests of the research index's cross-reference links (run by CTest with /usr/bin/python3): which
references become links, their weights, how many a verse keeps, and the settings file."""
import json
import math
import os
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib import verse_links as vl  # noqa: E402


def as_lists(offsets, targets, weights):
    """Per position, [(target position, weight)]."""
    return [list(zip(targets[a:b], weights[a:b])) for a, b in zip(offsets, offsets[1:])]


class Links(unittest.TestCase):
    def test_references_link_both_ways_with_the_votes_of_both_directions_summed(self):
        xrefs = [
            (10, 20, 9),    # 10 ↔ 20: 9 + 3 votes
            (20, 10, 3),
            (10, 30, 2),    # 10 ↔ 30: 2 votes
            (30, 30, 50),   # a verse pointing at itself links nowhere
            (20, 30, -5),   # disputed: no link
            (20, 30, 0),
            (40, 99, 7),    # an end outside the verse list: no link
        ]
        offsets, targets, weights = vl.links(xrefs, [10, 20, 30, 40], 20)
        got = as_lists(offsets, targets, weights)
        w12, w2 = math.log1p(12), math.log1p(2)
        self.assertEqual([t for t, _ in got[0]], [1, 2])  # strongest first
        self.assertAlmostEqual(got[0][0][1], w12 / (w12 + w2))
        self.assertAlmostEqual(got[0][1][1], w2 / (w12 + w2))
        self.assertEqual(got[1], [(0, 1.0)])
        self.assertEqual(got[2], [(0, 1.0)])
        self.assertEqual(got[3], [])  # no links: offsets repeat
        self.assertEqual(offsets, [0, 2, 3, 4, 4])

    def test_a_verse_keeps_its_strongest_links_ties_by_position_and_they_sum_to_one(self):
        xrefs = [(1, 2, 5), (1, 3, 9), (1, 4, 5), (1, 5, 1)]
        got = as_lists(*vl.links(xrefs, [1, 2, 3, 4, 5], 2))
        self.assertEqual([t for t, _ in got[0]], [2, 1])  # 9 votes, then the first of the two fives
        self.assertAlmostEqual(sum(w for _, w in got[0]), 1.0)
        self.assertEqual([t for t, _ in got[4]], [0])  # the weakest link still counts at its other end

    def test_links_are_read_from_a_built_apparatus_database(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "apparatus.sqlite")
            db = sqlite3.connect(path)
            db.execute("CREATE TABLE xrefs (verse_id INTEGER, ref_id INTEGER, ref_end_id INTEGER, votes INTEGER)")
            db.executemany("INSERT INTO xrefs VALUES (?, ?, ?, ?)", [(1, 2, 2, 4), (3, 1, 1, 4)])
            db.commit()
            db.close()
            got = as_lists(*vl.read_links(path, [1, 2, 3], 20))
            self.assertEqual([t for t, _ in got[0]], [1, 2])
            self.assertEqual([w for _, w in got[0]], [0.5, 0.5])
            with self.assertRaises(FileNotFoundError):
                vl.read_links(os.path.join(folder, "missing.sqlite"), [1], 20)


class Settings(unittest.TestCase):
    def write(self, folder, settings):
        path = os.path.join(folder, "spread.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(settings, f)
        return path

    def test_no_file_means_no_spreading_and_good_settings_are_read(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(vl.read_settings(os.path.join(folder, "none.json"))["strength"], 0.0)
            good = {"links_per_verse": 20, "seeds": 50, "strength": 0.75}
            self.assertEqual(vl.read_settings(self.write(folder, good))["seeds"], 50)

    def test_bad_settings_are_refused_naming_the_key(self):
        good = {"links_per_verse": 20, "seeds": 50, "strength": 0.75}
        bad = [("links_per_verse", 0), ("links_per_verse", 2.5), ("seeds", True), ("seeds", "50"),
               ("strength", -1), ("strength", 11), ("strength", None)]
        with tempfile.TemporaryDirectory() as folder:
            for key, value in bad:
                with self.subTest(key=key, value=value):
                    with self.assertRaisesRegex(ValueError, key):
                        vl.read_settings(self.write(folder, {**good, key: value}))


if __name__ == "__main__":
    unittest.main()
