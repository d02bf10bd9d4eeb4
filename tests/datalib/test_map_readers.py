"""Unit tests of the apparatus and geography builders' readers on tiny inline fixtures (run by CTest
with /usr/bin/python3)."""
import bisect
import importlib.machinery
import importlib.util
import os
import sys
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
from datalib import geometry  # noqa: E402
from datalib.gcide_reader import plain_text, webster_1913_paragraphs  # noqa: E402
from datalib.webster1913 import headwords  # noqa: E402


def load_builder(name):
    loader = importlib.machinery.SourceFileLoader(name, os.path.join(SCRIPTS, name))
    spec = importlib.util.spec_from_loader(name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


apparatus = load_builder("build_apparatus")
geo = load_builder("build_geo")


class FakeKJV:
    """Just enough of the KJV: Genesis 1 has 31 verses, 3 John 1 has 14."""

    def __init__(self, raw=None):
        self.last_verse = {(1, 1): 31, (64, 1): 14}
        self.ids = sorted(b * 1_000_000 + c * 1_000 + v for (b, c), n in self.last_verse.items() for v in range(1, n + 1))
        self.raw = raw or {}
        if raw:
            self.ids = sorted(raw)

    def has(self, vid):
        return vid in set(self.ids)

    def ids_between(self, first, last):
        return self.ids[bisect.bisect_left(self.ids, first):bisect.bisect_right(self.ids, last)]


class TopoJSON(unittest.TestCase):
    def test_arcs_are_delta_decoded_transformed_and_reversed(self):
        topology = {
            "transform": {"scale": [0.5, 0.25], "translate": [10, 20]},
            "arcs": [[[0, 0], [4, 0], [0, 4]], [[4, 4], [-4, 0], [0, -4]]],
            "objects": {"land": {"type": "GeometryCollection", "geometries": [
                {"type": "Polygon", "arcs": [[0, 1]]},
                {"type": "MultiPolygon", "arcs": [[[~1]]]},
            ]}},
        }
        exteriors, holes = geometry.topojson_rings(topology, "land")
        self.assertEqual(exteriors[0], [(10, 20), (12, 20), (12, 21), (10, 21), (10, 20)])
        self.assertEqual(exteriors[1], [(10, 20), (10, 21), (12, 21)])
        self.assertEqual(holes, [])


class Clipping(unittest.TestCase):
    box = (0, 0, 10, 10)

    def test_polygon_is_cut_along_the_box(self):
        ring = geometry.clip_polygon([(-5, -5), (5, -5), (5, 5), (-5, 5), (-5, -5)], self.box)
        self.assertEqual(sorted(ring), sorted([(0, 0), (5, 0), (5, 5), (0, 5)]))
        self.assertEqual(geometry.clip_polygon([(20, 20), (30, 20), (30, 30)], self.box), [])

    def test_line_leaving_and_reentering_gives_two_pieces(self):
        pieces = geometry.clip_line([(2, 2), (2, 15), (8, 15), (8, 2)], self.box)
        self.assertEqual(pieces, [[(2, 2), (2, 10)], [(8, 10), (8, 2)]])
        self.assertEqual(geometry.clip_line([(-1, -1), (-2, -2)], self.box), [])

    def test_segments_cut_at_bin_edges_join_into_lines_and_rings(self):
        # Given out of order: the chain a-b-c must come back whole, and the triangle closed.
        segments = [[(1, 0), (2, 0)], [(2, 0), (3, 0)], [(0, 0), (1, 0)],
                    [(5, 5), (6, 5)], [(6, 5), (5, 6)], [(5, 6), (5, 5)]]
        joined = geometry.join_segments(segments)
        self.assertIn([(0, 0), (1, 0), (2, 0), (3, 0)], joined)
        rings = [line for line in joined if geometry.is_closed(line)]
        self.assertEqual(len(rings), 1)
        self.assertEqual(len(joined), 2)

    def test_simplify_drops_points_within_tolerance(self):
        self.assertEqual(geometry.simplify([(0, 0), (1, 0.001), (2, 0), (3, 1)], 0.01), [(0, 0), (2, 0), (3, 1)])


class Webster(unittest.TestCase):
    ARTICLE = ('Wist \\Wist\\, archaic imp. of {Wit}.\n   Knew.\n   [1913 Webster]\n\n'
               '   2. A later sense.\n   [PJC]\n\n   3. Also l[e^]t and [ae]ther.\n   [1913 Webster]\n')

    def test_only_1913_paragraphs_are_kept_and_read_cleanly(self):
        paragraphs = [plain_text(p) for p in webster_1913_paragraphs(self.ARTICLE)]
        self.assertEqual(paragraphs, ["Wist, archaic imp. of Wit. Knew.", "3. Also lĕt and æther."])

    def test_headword_pronunciations_lose_their_markup(self):
        # Wrapped lines join into one paragraph; syllable and stress marks become printed ones.
        article = ('Abase \\A*base"\\ ([.a]*b[=a]s"), v. t. [imp. & p. p. {Abased}\n'
                   '   ([.a]*b[=a]st"); p. pr. & vb. n.\n   [1913 Webster]\n')
        text = plain_text(webster_1913_paragraphs(article)[0])
        self.assertEqual(text, "Abase (A·base´) (ȧ·bās´), v. t. [imp. & p. p. Abased (ȧ·bāst´); p. pr. & vb. n.")
        self.assertEqual(plain_text('Beaten \\Beat"en\\ (b[=e]t"\'n; 95), a. -- Ap*prov"ing*ly, adv. [thus, *]'),
                         "Beaten (Beat´en) (bēt´'n; 95), a. — Ap·prov´ing·ly, adv. [thus, *]")

    def test_headwords_ignore_stress_marks(self):
        self.assertEqual(headwords('Firmament \\Fir"ma*ment\\, n.'), {"firmament"})


class Apparatus(unittest.TestCase):
    def test_nave_sections_ranges_and_see_also(self):
        raw = ('<entryFree n="X"> <def> <lb/>→ Short passage <ref osisRef="Gen.1.1-Gen.1.3">Ge 1:1-3</ref>; '
               '<ref osisRef="Gen.1.2">2</ref> <lb/>→ Whole chapter <ref osisRef="Gen.1">Ge 1</ref> '
               '<lb/>→ One-chapter book <ref osisRef="3John.1.1">3Jo 1</ref>:6 <lb/>→ Beyond the canon '
               '<ref osisRef="3John.1.15">3Jo 15</ref> <lb/>→ See <ref target="Nave:LOVE">LOVE</ref></def></entryFree>')
        sections, see = apparatus.parse_nave_entry(FakeKJV(), raw)
        self.assertEqual(sections, [("Short passage", [1001001, 1001002, 1001003]),
                                    ("Whole chapter", [1001001]),
                                    ("One-chapter book", [64001006])])
        self.assertEqual(see, ["LOVE"])

    def test_margin_notes_become_glosses_of_their_phrase(self):
        kjv = FakeKJV({1001006: 'firmament<note placement="foot"><reference type="annotateRef">1.6 </reference>'
                                'firmament: Heb. expansion</note>',
                       1001007: 'x<note><reference>1.7 </reference>a mighty…: Heb. a prince of God</note>'
                                '<note>no colon here</note>'})
        self.assertEqual(apparatus.margin_glosses(kjv), [
            (1001006, "firmament", "Heb. expansion", apparatus.MARGIN_SOURCE),
            (1001007, "a mighty", "Heb. a prince of God", apparatus.MARGIN_SOURCE)])

    def test_names_and_years(self):
        self.assertEqual(apparatus.topic_name("LOVE OF  GOD"), "Love of God")
        self.assertEqual(apparatus.topic_name("ABED-NEGO"), "Abed-Nego")
        self.assertEqual(apparatus.topic_id("WICKED (PEOPLE)"), "wicked-people")
        self.assertEqual(apparatus.year_text("-1571"), "1571 BC")
        self.assertEqual(apparatus.year_text("30"), "AD 30")
        self.assertEqual(apparatus.year_text(""), "")
        self.assertEqual(apparatus.plain_article("son of Levi ([Ex. 6:20](/exod#Exod.6.20))."),
                         "son of Levi (Ex. 6:20).")


class Places(unittest.TestCase):
    def test_names_compare_without_numbers_qualifiers_and_possessives(self):
        for a, b in (("Bethlehem 2", "Bethlehem"), ("Antioch (Pisidia)", "antioch"), ("Ashdod's", "Ashdod"),
                     ("Kadesh-barnea", "Kadesh Barnea")):
            self.assertEqual(geo.name_key(a), geo.name_key(b), (a, b))
        self.assertNotEqual(geo.name_key("Bethel"), geo.name_key("Bethlehem"))


if __name__ == "__main__":
    unittest.main()
