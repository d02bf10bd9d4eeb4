"""Unit tests of where a person went (run by CTest with /usr/bin/python3)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib import movements as mv  # noqa: E402


class MovedTo(unittest.TestCase):
    def test_a_verb_of_going_or_staying_and_a_preposition_before_the_name(self):
        cases = [
            ("they went forth with them from Ur of the Chaldees", "Ur", True),
            ("and they came unto Haran, and dwelt there.", "Haran", True),
            ("as he journeyed, he came near Damascus", "Damascus", True),
            ("we sailed under Crete, over against Salmone", "Salmone", True),
            ("he removed from thence unto a mountain on the east of Beth-el", "Beth-el", True),
            ("Lucius of Cyrene, and Manaen", "Cyrene", False),  # named, not visited
            ("a seller of purple, of the city of Thyatira", "Thyatira", False),
            ("from the river of Egypt unto the great river, the river Euphrates", "Euphrates", False),
            ("to go into the land of Canaan", "Canaan", False),  # a purpose
            ("Whensoever I take my journey into Spain, I will come to you", "Spain", False),  # an intention
            ("as he went to recover his border at the river Euphrates", "Euphrates", False),
            ("Sihon king of the Amorites, which dwelt at Heshbon", "Heshbon", False),  # someone else
            ("did not a woman cast a millstone upon him, that he died in Thebez?", "Thebez", False),
        ]
        for text, name, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(mv.moved_to(text, text.index(name)), expected)


class PersonStops(unittest.TestCase):
    TEXT = {
        1: "And Terah took Abram his son, and they went forth from Ur of the Chaldees, and came unto Haran.",
        2: "Haran died before his father in Ur of the Chaldees.",
        3: "And Abram passed through the land unto the place of Sichem.",
        4: "So they departed unto Seleucia; and from thence they sailed to Cyprus.",
        5: "And the children of Israel went unto Elim.",
        6: "Lucius of Cyrene was there.",
        7: "And Abram answering said, A certain man went down from Haran to Sichem.",
    }
    NAMES = {10: ["Ur of the Chaldees", "Ur"], 11: ["Haran"], 12: ["Sichem", "Shechem"], 13: ["Seleucia"],
             14: ["Cyprus"], 15: ["Elim"], 16: ["Cyrene"], 17: ["Canaan"]}
    KIND = {p: "settlement" for p in NAMES}
    KIND[17] = "region"

    def stops(self, own, events=(), been=(), names=("Abram",), alive=lambda v: True):
        places = {1: [11, 10], 2: [10, 11], 3: [12], 4: [13, 14], 5: [15], 6: [16], 7: [11, 12]}
        return mv.person_stops(own, events, been, self.NAMES, places, self.KIND, self.TEXT.get, list(names), alive)

    def test_order_within_a_verse_and_each_place_once(self):
        self.assertEqual(self.stops([1, 2, 3]), [(10, 1), (11, 1), (12, 3)])

    def test_a_verse_of_an_event_counts_beside_a_verse_naming_the_person(self):
        self.assertEqual(self.stops([3], events=[4]), [(12, 3), (13, 4), (14, 4)])
        self.assertEqual(self.stops([1], events=[4]), [(10, 1), (11, 1)])  # 4 is three verses away

    def test_other_travellers_the_dead_and_mere_mentions_are_no_stops(self):
        self.assertEqual(self.stops([5], names=["Israel"]), [])  # "the children of Israel"
        self.assertEqual(self.stops([6], names=["Lucius"]), [])
        self.assertEqual(self.stops([7]), [])  # a journey in what the person says
        self.assertEqual(self.stops([1, 3], alive=lambda v: v < 3), [(10, 1), (11, 1)])

    def test_the_datas_own_record_adds_a_place_at_its_first_mention_in_the_persons_verses(self):
        self.assertEqual(self.stops([6], been=[16], names=["Lucius"]), [(16, 6)])
        self.assertEqual(self.stops([], events=[6], been=[16]), [])  # only in an event's verse


if __name__ == "__main__":
    unittest.main()
