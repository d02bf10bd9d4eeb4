"""Unit tests of the static verse model's Python side (run by CTest with /usr/bin/python3): the
vocabulary, the pooling the trainer measures with (it must equal the application's), the weights and
the collapse measure."""
import os
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from datalib import static_model as sm  # noqa: E402


class Vocabulary(unittest.TestCase):
    def test_a_rare_form_is_cut_into_a_known_word_and_its_ending(self):
        counts = {"worry": 50, "the": 900, ",": 700, "worrying": 1, "hurrying": 1, "burying": 1, "lord": 40}
        text = sm.build_vocabulary(counts, words_kept=10, min_count=3)
        lines = text.split("\n")
        self.assertEqual(lines[:5], sm.SPECIALS)
        self.assertEqual(lines[5:9], ["the", ",", "worry", "lord"])  # by count, rare words left out
        tok = sm.Tokenizer(text)
        ids = tok("Worrying, the LORD")
        self.assertEqual([tok.tokens[i] for i in ids], ["[CLS]", "worry", "##ing", ",", "the", "lord", "[SEP]"])

    def test_the_id_list_is_cut_to_the_maximum_length_keeping_the_separator(self):
        tok = sm.Tokenizer(sm.build_vocabulary({"word": 5}, 10, 1))
        ids = tok("word " * 20, max_length=6)
        self.assertEqual(len(ids), 6)
        self.assertEqual(ids[-1], tok.specials["[SEP]"])


class Pooling(unittest.TestCase):
    def test_weighted_mean_over_every_position_less_the_removed_direction(self):
        table = np.array([[9, 9, 9], [1, 0, 0], [0, 1, 0], [0, 2, 2]], dtype=np.float32)
        weights = np.array([0, 1, 0.5, 1], dtype=np.float32)
        component = np.array([[0, 0, 1]], dtype=np.float32)
        out = sm.pool(table, weights, [[0, 1, 2, 3, 0], [], [0]], component)
        np.testing.assert_allclose(out[0], [1 / 5, 2.5 / 5, 0], rtol=1e-6)
        np.testing.assert_allclose(out[1], [0, 0, 0])
        np.testing.assert_allclose(out[2], [0, 0, 0])

    def test_frequent_tokens_weigh_less_and_marks_nothing(self):
        w = sm.sif_weights([1000, 10, 0, 990], [3], a=1e-3)
        self.assertLess(w[0], w[1])
        self.assertAlmostEqual(float(w[2]), 1.0)
        self.assertEqual(float(w[3]), 0.0)


class Package(unittest.TestCase):
    def test_a_written_package_reads_back_as_the_model_wrote_it(self):
        # The trainer tunes a committed package in place of training anew: what it reads must be what
        # the application runs (F16 rows, weights and removed direction, in that order and shape).
        table = np.array([[0.5, -1.25], [3.0, 0.0], [1e-3, 2.0]], dtype=np.float32)
        weights = np.array([0.0, 0.75, 1.0], dtype=np.float32)
        component = np.array([[0.6, 0.8]], dtype=np.float32)
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "weights.safetensors"), "wb") as f:
                f.write(sm.safetensors_f16(sm.package_tensors(table, weights, component)))
            with open(os.path.join(folder, "vocab.txt"), "w", encoding="utf-8") as f:
                f.write("[PAD]\nword\n")
            vocab, t, w, c = sm.read_package(folder)
        self.assertEqual(vocab, "[PAD]\nword\n")
        np.testing.assert_allclose(t, table.astype(np.float16))
        np.testing.assert_allclose(w, weights)
        np.testing.assert_allclose(c, component.astype(np.float16))

    def test_the_words_that_frame_a_question_are_found_in_the_vocabulary(self):
        tok = sm.Tokenizer(sm.build_vocabulary({"what": 9, "does": 9, "bible": 5, "say": 5, "about": 5,
                                                "gossip": 3, "m": 3}, 20, 1))
        framing = {tok.tokens[i] for i in sm.question_word_ids(tok.vocab)}
        self.assertLessEqual({"what", "does", "bible", "say", "about", "m"}, framing)
        self.assertNotIn("gossip", framing)  # the subject keeps its weight
        self.assertNotIn("##m", framing)  # a word's ending is not the word


class Collapse(unittest.TestCase):
    def test_mean_pairwise_cosine_tells_a_collapsed_space_from_a_spread_one(self):
        same = np.tile([[1.0, 2.0, 3.0]], (50, 1))
        self.assertAlmostEqual(sm.mean_pairwise_cosine(same), 1.0, places=6)
        axes = np.eye(8)
        self.assertAlmostEqual(sm.mean_pairwise_cosine(axes), 0.0, places=6)
        rng = np.random.default_rng(3)
        spread = rng.normal(size=(3000, 64))
        self.assertLess(abs(sm.mean_pairwise_cosine(spread, sample=500)), 0.02)


if __name__ == "__main__":
    unittest.main()
