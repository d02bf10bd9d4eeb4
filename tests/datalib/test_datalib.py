"""Unit tests of the data builders' parsing (run by CTest with /usr/bin/python3)."""
import os
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib.books import osis_ref_to_id, slug  # noqa: E402
from datalib.lexicon import ABBOTT_SMITH, BDB  # noqa: E402
from datalib.osis import normalize_strongs, parse_verse  # noqa: E402
from datalib.sword_text import MarkdownWriter  # noqa: E402


def utf16(s):
    return len(s.encode("utf-16-le")) // 2


class VerseText(unittest.TestCase):
    def test_markup_notes_titles_and_pilcrow_go_supplied_words_stay(self):
        raw = ('<div type="x-milestone" subType="x-preverse" sID="pv1"/><title canonical="true" type="psalm">'
               'A <w lemma="strong:H4210">Psalm</w> of David.</title> <lg sID="a"/>\u00b6 The '
               '<divineName><w lemma="strong:H3068">LORD</w></divineName> <transChange type="added">is</transChange>'
               '  my <w lemma="strong:H7462">shepherd</w>;<note placement="foot"><reference>23.1 </reference>'
               'shepherd: Heb. feeder</note> I shall not &amp; want. <l eID="x"/> <chapter eID="Ps.23"/> '
               '<title>Written from Rome.</title>')
        self.assertEqual(parse_verse(raw).text, "The LORD is my shepherd; I shall not & want.")

    def test_red_letter_spans_count_utf16_units_and_skip_blanks(self):
        raw = ('\U0001d50a <w lemma="strong:G3004">said</w>, <q marker="" who="Jesus">\u00b6 Go '
               '<note>x</note>thy way. </q> And <q who="Jesus">Arise.</q> <q who="Peter">No.</q>')
        v = parse_verse(raw)
        self.assertEqual(v.text, "\U0001d50a said, Go thy way. And Arise. No.")
        self.assertEqual(v.red_spans, [(utf16("\U0001d50a said, "), len("Go thy way.")),
                                       (utf16("\U0001d50a said, Go thy way. And "), len("Arise."))])

    def test_milestone_quotations(self):
        v = parse_verse('He said, <q sID="q1" who="Jesus"/>Come.<q eID="q1"/> And they came.')
        self.assertEqual(v.red_spans, [(len("He said, "), len("Come."))])

    def test_words_carry_the_numbers_of_their_tag(self):
        raw = ('<w lemma="strong:G0025">loved</w> <w lemma="strong:G2889">the world</w>, his '
               '<w lemma="strong:G3439">only begotten</w> \u2014<w lemma="strong:H8034 strong:H0430">name\u2019s</w>'
               ' sake\u2014; <transChange type="added">was</transChange> (Beth-el)')
        self.assertEqual(parse_verse(raw).words, [
            ("loved", ["G25"]), ("the", ["G2889"]), ("world", ["G2889"]), ("his", []),
            ("only", ["G3439"]), ("begotten", ["G3439"]), ("name's", ["H8034", "H430"]), ("sake", []),
            ("was", []), ("Beth-el", [])])

    def test_strongs_numbers_unpadded(self):
        for raw, expected in [("G0025", "G25"), ("h430", "H430"), ("G0000", "G0"), ("G25a", None),
                              ("X12", None), ("", None)]:
            self.assertEqual(normalize_strongs(raw), expected, raw)


class References(unittest.TestCase):
    def test_osis_references(self):
        for ref, expected in [("Job.8.12", 18008012), ("Gen.16", 1016001), ("Gal.4.24-Gal.4.25", 48004024),
                              ("1John.2.5", 62002005), ("Tob.1.1", None), ("Ps", None)]:
            self.assertEqual(osis_ref_to_id(ref), expected, ref)

    def test_slugs(self):
        for name, expected in [("1 Samuel", "1samuel"), ("Song of Solomon", "songofsolomon")]:
            self.assertEqual(slug(name), expected)

    def test_article_markdown(self):
        entry = ET.fromstring('<entry><w>אֵב</w> [n.] <def>freshness</def>, a*b_c <ref r="Job.8.12">Jb 8:12</ref>'
                              '<sense n="1"><em>pl.</em> green</sense><status p="1">done</status></entry>')
        self.assertEqual(BDB.render(entry),
                         "אֵב \\[n.\\] **freshness**, a\\*b\\_c [Jb 8:12](verse://18008012)\n1. *pl.* green")

    def test_abbott_smith_heads_lose_their_occurrence_signs(self):
        # The signs before the headword; an asterisk after a reference is the article's own text.
        cases = [
            ('<form>**† <orth>ἀρχι-ποίμην</orth>, -ενος, ὁ, [in Sm.: '
             '<ref osisRef="2Kgs.3.4">IV Ki 3:4</ref>*;]</form>',
             "**ἀρχι-ποίμην**, -ενος, ὁ, \\[in Sm.: [IV Ki 3:4](verse://12003004)\\*;\\]"),
            ("<form>** <orth>ἄ-γαμος</orth>, -ον </form>", "**ἄ-γαμος**, -ον"),
            ("<form>*† <orth>ἀδελφότης</orth></form>", "**ἀδελφότης**"),
            ("<form>**<orth>ἀγών</orth></form>", "**ἀγών**"),
            ("<form><orth>ἀγαθός</orth>, -ή, -όν</form>", "**ἀγαθός**, -ή, -όν"),
        ]
        for xml, rendered in cases:
            entry = ET.fromstring(f'<entry xmlns="http://www.crosswire.org/2008/TEIOSIS/namespace">{xml}</entry>')
            self.assertEqual(ABBOTT_SMITH.render(entry), rendered, xml)


class CommentaryReferences(unittest.TestCase):
    """A citation written without its book continues the book written or cited before it; the
    module's attribute is followed only where the text agrees."""

    def test_bookless_citations(self):
        writer = MarkdownWriter(osis_ref_to_id, books={"song": 22, "isa": 23, "jr": 24, "jer": 24, "joh": 43, "jud": 65})
        cases = [
            # MHCC's Song of Solomon: "Song" read as 1 Corinthians. The citation stays text for the
            # application's linker, which links it with its book.
            ('the ornaments, Song <reference osisRef="1Cor.10.11">1:10,11</reference>.',
             "the ornaments, Song 1:10,11."),
            # After another citation the list keeps that citation's book.
            ('<reference osisRef="Jer.2.2">Jr 2:2</reference>; <reference osisRef="2Cor.3.1">3:1</reference>',
             "[Jr 2:2](verse://24002002); [3:1](verse://24003001)"),
            # Where the text and the attribute agree, or the label names its own book, the link stands.
            ('<reference osisRef="John.7.38">Joh 7:38</reference>, <reference osisRef="John.7.39">39</reference>',
             "[Joh 7:38](verse://43007038), [39](verse://43007039)"),
            ('Jer <reference osisRef="Jer.3.1">3:1</reference>', "Jer [3:1](verse://24003001)"),
            ('see <reference osisRef="Rom.8.28">8:28</reference>', "see [8:28](verse://45008028)"),
            ('Song <reference osisRef="1Cor.7.8">1Co 7:8</reference>', "Song [1Co 7:8](verse://46007008)"),
            # Scofield's "Isa 1:9" whose attribute reads 1:19.
            ('<reference osisRef="Isa.1.19">Isa 1:9</reference>', "[Isa 1:9](verse://23001009)"),
            # A book the label names is the module's own abbreviation: "Jud" is Judges there.
            ('<reference osisRef="Judg.1.7">Jud 1:7</reference>', "[Jud 1:7](verse://7001007)"),
            ('Jud <reference osisRef="Judg.1.7">1:7</reference>', "Jud [1:7](verse://7001007)"),
            # A word before the citation that names no book changes nothing.
            ('Verse <reference osisRef="Ps.23.1">23:1</reference>', "Verse [23:1](verse://19023001)"),
        ]
        for markup, expected in cases:
            self.assertEqual(writer.convert(markup), expected, markup)


if __name__ == "__main__":
    unittest.main()
