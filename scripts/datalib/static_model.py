"""The static sentence model of the research index, on the Python side: its vocabulary (whole words of
the installed texts, with word pieces for the rest), token counts, the frequency weights of its
pooling, the pooling itself and the package files. The application runs the same pooling in C++
(semantic/StaticEmbeddingModel); these functions exist so that the trainer can measure and fit
the model exactly as the application will run it.
"""
import collections
import json
import os
import struct

import numpy as np

from . import wordpiece

SPECIALS = ["[PAD]", "[UNK]", "[CLS]", "[SEP]", "[MASK]"]
SIF_A = 1e-3
# The words that frame a reader's question rather than say what it is about: the research query's
# own stop words (corpus/ResearchQuery.cpp) and the tails of contractions ("I'm" is "i ' m"). Rare in
# the installed texts, so frequency alone gives them a large pooling weight ("does", "bible", "say"),
# and a question's vector then points at other questions' wording instead of at its subject.
QUESTION_WORDS = """how do i deal with what does it mean to be the a of and is for when my me in on that this
should are or if any not no bible say about verses passages know teaching biblical whats why
did who was were where which has have had can will would could from into unto they them their
his her him she he its you your we our us an at by as so than then there these those been
being am shall thou thee thy ye hath it m s t ll re ve d""".split()


def build_vocabulary(word_counts, words_kept, min_count, suffixes_kept=2000):
    """The vocabulary text: the special tokens, the `words_kept` most frequent words seen at least
    `min_count` times, every single character seen with its "##" form (so any word can be cut into
    pieces), and the commonest endings of the words left out as "##" pieces, so that a rare form
    ("worrying") is cut into a known word and its ending ("worry", "##ing")."""
    ordered = sorted(word_counts.items(), key=lambda kv: (-kv[1], kv[0]))
    words = [w for w, c in ordered if c >= min_count][:words_kept]
    kept = set(words)
    chars = sorted({ch for w in word_counts for ch in w})
    endings = collections.Counter()
    for w, c in word_counts.items():
        if w in kept or len(w) < 5:
            continue
        for n in range(2, 6):
            if len(w) - n >= 3:
                endings[w[-n:]] += c
    suffixes = [s for s, _ in endings.most_common(suffixes_kept)]
    tokens = list(SPECIALS)
    seen = set(tokens)
    for t in words + chars + ["##" + c for c in chars] + ["##" + s for s in suffixes]:
        if t not in seen and "\n" not in t and t.strip() == t and t:
            seen.add(t)
            tokens.append(t)
    return "\n".join(tokens) + "\n"


class Tokenizer:
    """The application's WordPiece encoding over a vocabulary, with one cache entry per word."""

    def __init__(self, vocab_text):
        self.vocab, self.specials = wordpiece.read_vocab(vocab_text)
        self.tokens = [None] * (max(self.vocab.values()) + 1)
        for t, i in self.vocab.items():
            self.tokens[i] = t
        self.cache = {}

    def pieces(self, word):
        ids = self.cache.get(word)
        if ids is None:
            ids = wordpiece.word_pieces(word, self.vocab, self.specials["[UNK]"])
            self.cache[word] = ids
        return ids

    def __call__(self, text, max_length=512):
        """[CLS], the pieces, [SEP], at most max_length ids, as the application encodes."""
        ids = [self.specials["[CLS]"]]
        for word in wordpiece.basic_tokens(text):
            for piece in self.pieces(word):
                if len(ids) < max_length - 1:
                    ids.append(piece)
        ids.append(self.specials["[SEP]"])
        return ids


def sif_weights(counts, specials_and_marks, a=SIF_A):
    """a / (a + p(t)) for every token id, p its share of all counted tokens; 0 for the ids given
    (special tokens and punctuation carry no meaning of their own)."""
    counts = np.asarray(counts, dtype=np.float64)
    p = counts / max(1.0, counts.sum())
    w = a / (a + p)
    w[list(specials_and_marks)] = 0.0
    return w.astype(np.float32)


def question_word_ids(vocab):
    """The ids of QUESTION_WORDS that the vocabulary holds, sorted."""
    return sorted({vocab[w] for w in QUESTION_WORDS if w in vocab})


def read_package(folder):
    """(vocabulary text, token table, pooling weights, removed directions or None) of a static model
    package, as float32 arrays."""
    with open(os.path.join(folder, "vocab.txt"), encoding="utf-8") as f:
        vocab_text = f.read()
    with open(os.path.join(folder, "weights.safetensors"), "rb") as f:
        raw = f.read()
    size = struct.unpack("<Q", raw[:8])[0]
    header = json.loads(raw[8:8 + size])
    tensors = {}
    for name, entry in header.items():
        if name == "__metadata__":
            continue
        if entry["dtype"] != "F16":
            raise ValueError(f"{name}: expected F16, found {entry['dtype']}")
        lo, hi = entry["data_offsets"]
        data = np.frombuffer(raw[8 + size + lo:8 + size + hi], dtype="<f2")
        tensors[name] = data.astype(np.float32).reshape(entry["shape"])
    return (vocab_text, tensors["embeddings.word_embeddings.weight"], tensors["pooling.token_weights"],
            tensors.get("pooling.removed_components"))


def pool(table, weights, ids_list, components=None):
    """The model's output for each id list, exactly as the application pools: the weighted mean of
    the rows over all positions, then each removed direction taken out. Rows of `table` float32."""
    out = np.zeros((len(ids_list), table.shape[1]), dtype=np.float32)
    for i, ids in enumerate(ids_list):
        if ids:
            ids = np.asarray(ids)
            out[i] = (weights[ids, None] * table[ids]).sum(0) / len(ids)
    if components is not None and len(components):
        out -= (out @ components.T) @ components
    return out


def normalised(m):
    n = np.linalg.norm(m, axis=1, keepdims=True)
    return m / np.where(n > 0, n, 1)


def first_components(vectors, k=1):
    """The k leading principal directions (unit rows) of the rows of `vectors`, uncentred as in the
    smooth-inverse-frequency recipe."""
    _, _, vt = np.linalg.svd(vectors.astype(np.float64), full_matrices=False)
    return vt[:k].astype(np.float32)


def mean_pairwise_cosine(vectors, sample=2000, seed=1):
    """The mean cosine between two different rows of a sample: near 0 for a space that separates its
    verses, near 1 for a collapsed one."""
    rng = np.random.default_rng(seed)
    rows = vectors if len(vectors) <= sample else vectors[rng.choice(len(vectors), sample, replace=False)]
    v = normalised(np.asarray(rows, dtype=np.float64))
    n = len(v)
    if n < 2:
        return 0.0
    total = v.sum(0)
    return float((total @ total - n) / (n * (n - 1)))


def config(vocab_size, dims, removed, length=64):
    return {
        "model_type": "static",
        "inputs": {"input_ids": {"shape": [1, length], "dtype": "int32"},
                   "ext_mask": {"shape": [1, 1, 1, length], "dtype": "float32"}},
        "outputs": {"embedding": {"shape": [1, dims], "dtype": "float32"}},
        "vocab_size": vocab_size, "hidden_size": dims, "removed_components": removed,
    }


def safetensors_f16(named):
    header, blobs, offset = {}, [], 0
    for name, array in named:
        data = np.asarray(array, dtype="<f2").tobytes()
        header[name] = {"dtype": "F16", "shape": list(array.shape), "data_offsets": [offset, offset + len(data)]}
        blobs.append(data)
        offset += len(data)
    text = json.dumps(header, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 8)
    return struct.pack("<Q", len(text)) + text + b"".join(blobs)


def package_tensors(table, weights, components):
    named = [("embeddings.word_embeddings.weight", table), ("pooling.token_weights", weights)]
    if components is not None and len(components):
        named.append(("pooling.removed_components", components))
    return named
