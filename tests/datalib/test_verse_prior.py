"""Unit tests of the research index's verse prior (run by CTest with /usr/bin/python3): which
cross-reference votes count for a verse, the factor they give, and the settings file."""
import json
import math
import os
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib import verse_prior as vp  # noqa: E402


class Votes(unittest.TestCase):
    def test_references_count_at_both_ends_and_negative_votes_count_as_none(self):
        xrefs = [
            (1, 2, 10),   # 1 → 2: both gain 10
            (3, 2, 5),    # 3 → 2
            (2, 1, -4),   # a disputed reference adds nothing to either end
            (1, 99, 7),   # a target outside the verse list is ignored, its source still counts
        ]
        self.assertEqual(vp.cross_reference_votes(xrefs, [1, 2, 3, 4]), {1: 17, 2: 15, 3: 5, 4: 0})


class Measures(unittest.TestCase):
    def test_the_measure_grows_with_the_log_of_the_votes_up_to_one(self):
        m = vp.measures({1: 0, 2: 9, 3: 99})
        self.assertEqual(m[1], 0.0)                                   # no references
        self.assertAlmostEqual(m[3], 1.0)                             # the most referenced verse
        self.assertAlmostEqual(m[2], math.log(10) / math.log(100))

    def test_no_votes_anywhere_measure_nothing(self):
        for votes in [{1: 0, 2: 0}, {}]:
            with self.subTest(votes=votes):
                self.assertTrue(all(x == 0.0 for x in vp.measures(votes).values()))

    def test_measures_are_read_from_a_built_apparatus_database(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "apparatus.sqlite")
            db = sqlite3.connect(path)
            db.execute("CREATE TABLE xrefs (verse_id INTEGER, ref_id INTEGER, ref_end_id INTEGER, votes INTEGER)")
            db.executemany("INSERT INTO xrefs VALUES (?, ?, ?, ?)", [(10, 20, 22, 3), (30, 20, 20, 0)])
            db.commit()
            db.close()
            m = vp.read_measures(path, [10, 20, 30])
            self.assertAlmostEqual(m[20], 1.0)
            self.assertAlmostEqual(m[10], 1.0)
            self.assertEqual(m[30], 0.0)
            with self.assertRaises(FileNotFoundError):
                vp.read_measures(os.path.join(folder, "missing.sqlite"), [10])


class Settings(unittest.TestCase):
    def test_settings_without_a_file_mean_no_prior_and_a_bad_strength_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "prior.json")
            self.assertEqual(vp.read_settings(path)["strength"], 0.0)
            for good in [0, 2.5]:
                with open(path, "w") as f:
                    json.dump({"strength": good, "pool": 100}, f)
                self.assertEqual(vp.read_settings(path)["strength"], good)
            for bad in [{"strength": -1}, {"strength": 11}, {"strength": "2"}, {"strength": True},
                        {"strength": None}, {"pool": 0}, {"pool": 2.5}, {"pool": None}]:
                with self.subTest(settings=bad):
                    with open(path, "w") as f:
                        json.dump({"strength": 2.5, "pool": 100, **bad}, f)
                    with self.assertRaises(ValueError):
                        vp.read_settings(path)

    def test_the_committed_settings_are_valid(self):
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "verse-encoder",
                            "prior.json")
        self.assertGreater(vp.read_settings(path)["strength"], 0)


if __name__ == "__main__":
    unittest.main()
