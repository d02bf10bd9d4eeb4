"""Unit tests of the verse encoder's training pairs (run by CTest with /usr/bin/python3)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib import verse_pairs as vp  # noqa: E402

JOHN_3_16, JOHN_3_17, JOHN_3_18, GEN_1_1 = 43003016, 43003017, 43003018, 1001001


class OsisPlain(unittest.TestCase):
    def test_notes_and_titles_go_with_their_content_and_words_stay_apart(self):
        raw = ('<div type="x-milestone" sID="pv1"/><title canonical="true" type="psalm">A Psalm by David.</title>'
               '<w lemma="strong:G2316">God</w><note placement="foot"><reference>1:1 </reference>The Hebrew '
               'word “<hi>God</hi>”.</note><w lemma="strong:H1254">created</w> the world<note>or, age</note>, '
               'and &amp; <q who="Jesus">rested</q>.')
        self.assertEqual(vp.osis_plain(raw), "God created the world, and & rested.")

    def test_empty_and_markup_only_entries_are_empty(self):
        for raw in ("", "<lg sID='x'/> <l eID='y'/>", "<title>Heading</title>"):
            self.assertEqual(vp.osis_plain(raw), "")


class Pairs(unittest.TestCase):
    def test_web_pairs_skip_references_the_kjv_lacks_and_empty_texts(self):
        kjv = {GEN_1_1: "In the beginning", JOHN_3_16: "For God so loved", JOHN_3_17: "For God sent"}
        web = {GEN_1_1: "In the beginning, God", JOHN_3_17: "", 66022022: "The grace"}
        self.assertEqual(vp.verse_pairs(kjv, web), [("In the beginning, God", GEN_1_1)])

    def test_nave_lines_pair_topic_words_with_each_known_verse_once(self):
        body = ("- Lineage of [Ex 6:16-20](verse://2006016); [Jos 21:4](verse://6021004),[10](verse://6021010)\n"
                "- Priesthood of [Ex 6:16](verse://2006016); [Ex 6:16](verse://2006016)\n"
                "- Unknown verse [Xx 1:1](verse://99001001)\n"
                "- A line without links")
        known = {2006016, 6021004, 6021010}
        self.assertEqual(vp.nave_pairs("Aaron", body, known), [
            ("Aaron: Lineage of", 2006016), ("Aaron: Lineage of", 6021004), ("Aaron: Lineage of", 6021010),
            ("Aaron: Priesthood of", 2006016)])

    def test_commentary_sentences_pair_with_the_verses_they_cover(self):
        text = ("God's love is the spring of our salvation, given freely to the world. "
                "Short one. Whoever believes in the Son shall not perish but have everlasting life; "
                "[John 3:16](verse://43003016) says it all, and the chapter agrees.")
        known = {JOHN_3_16, JOHN_3_17, JOHN_3_18}
        pairs = vp.commentary_pairs(43, 3, 16, 18, text, known, per_sentence=3)
        sentences = [s for s, _ in pairs]
        self.assertEqual(sorted({v for _, v in pairs}), [JOHN_3_16, JOHN_3_17, JOHN_3_18])
        self.assertIn("God's love is the spring of our salvation, given freely to the world.", sentences)
        self.assertTrue(any(s == "John 3:16 says it all, and the chapter agrees." for s in sentences), sentences)
        self.assertFalse(any(s.startswith("Short") for s in sentences))

    def test_introductions_and_overviews_give_nothing_and_backward_ranges_read_forward(self):
        text = "A sentence long enough to count as one for the verse encoder's pairs."
        self.assertEqual(vp.commentary_pairs(43, 0, 0, 0, text, {JOHN_3_16}), [])
        self.assertEqual(vp.commentary_pairs(43, 3, 0, 0, text, {JOHN_3_16}), [])
        self.assertEqual(vp.commentary_pairs(43, 3, 18, 16, text, {JOHN_3_18}), [(text, JOHN_3_18)])


class HeldOut(unittest.TestCase):
    def test_the_held_out_sample_is_seeded_and_kept_out_of_every_source(self):
        ids = set(range(1000, 1100))
        held = vp.held_out(ids, 0.05, 7)
        self.assertEqual(len(held), 5)
        self.assertEqual(held, vp.held_out(set(sorted(ids, reverse=True)), 0.05, 7))
        pairs = [("t", v) for v in sorted(ids)]
        self.assertEqual(len(vp.split(pairs, held)), 95)
        self.assertFalse(any(v in held for _, v in vp.split(pairs, held)))


if __name__ == "__main__":
    unittest.main()
