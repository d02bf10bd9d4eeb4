#!/usr/bin/python3
"""Writes the semantic engine's test fixture: a tiny random sentence encoder in the model-package
format, its vocabulary, and reference results computed here independently of the C++ engine.

Output (default tests/fixtures/semantic):
  vocab.txt                          the WordPiece vocabulary, one token per line
  model.mlpackage/config.json        the encoder's description (pooling "cls")
  model.mlpackage/weights.safetensors  F32 weights, standard BERT names
  weights-f16.safetensors            the same weights as F16, names prefixed "bert.", plus a pooler
  reference.json                     token ids of a few texts and the encoder's pooled outputs
                                     (both poolings, F32 and F16 weights, padded to L and not)

Deterministic: a fixed seed, no clock, no BLAS-dependent digits (outputs are rounded to 7 decimals),
so running it again reproduces every file byte for byte.
Needs Debian's python3-numpy and unicode-data (for the Diacritic property).
"""
import argparse
import json
import math
import os
import struct
import unicodedata

import numpy as np

SEED = 20261216
HIDDEN, HEADS, LAYERS, INTERMEDIATE = 16, 2, 2, 64
POSITIONS, TYPES, SEQUENCE = 32, 2, 16
EPS = 1e-12

VOCAB = """[PAD]
[UNK]
[CLS]
[SEP]
[MASK]
!
'
,
.
:
?
^
a
##b
ab
un
##bel
##ief
belief
cafe
naive
don
t
3
14
query
faith
hope
love
the
lord
is
my
shepherd
in
beginning
god
created
heaven
and
earth
for
so
loved
world
that
he
gave
his
only
son
light
grace
peace
fear
not
##s
##ing
##ed
word
##ly
be""".split("\n")

# Texts whose ids the C++ tokenizer must reproduce (maximum length 512).
TOKEN_TEXTS = [
    "",
    "The Lord is my shepherd",
    "Unbelief, Café!",
    "naïve",
    "naive",
    "a^b",
    "don't",
    "3.14",
    "word\u000bword",
    "word\u000cword",
    "word\u200bword",
    "faith\u00a0hope\tlove\r\npeace",
    "¿Qué?",
    "loved\u2014lovely",
    "LORD GOD",
    "query: faith",
    "shepherds",
    "unbelief\u00e9",
    "私 god",
]

# Texts run through the encoder (cut to SEQUENCE identifiers, keeping [SEP] last).
EMBED_TEXTS = [
    "The Lord is my shepherd",
    "Unbelief, Café!",
    "query: faith",
    "In the beginning God created the heaven and the earth.",
    "For God so loved the world, that he gave his only begotten Son, that whosoever believeth",
]


# --- tokenizer, written from the tokenizer's description -------------------------------------------

def diacritics():
    points = set()
    with open("/usr/share/unicode/PropList.txt", encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            span, prop = [p.strip() for p in line.split(";")]
            if prop != "Diacritic":
                continue
            if ".." in span:
                lo, hi = span.split("..")
                points.update(range(int(lo, 16), int(hi, 16) + 1))
            else:
                points.add(int(span, 16))
    return points


DIACRITIC = diacritics()
SPACE_CATEGORIES = {"Zs", "Zl", "Zp"}
PUNCT_CATEGORIES = {"Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po"}


def trim(s):
    def space(c):
        return unicodedata.category(c) in SPACE_CATEGORIES or c in "\t\n\u000b\u000c\r\u0085"
    start, end = 0, len(s)
    while start < end and space(s[start]):
        start += 1
    while end > start and space(s[end - 1]):
        end -= 1
    return s[start:end]


def read_vocab(text):
    vocab, counter = {}, 0
    for piece in text.split("\n"):
        if piece == "" and counter > 0:
            continue
        vocab[trim(piece)] = counter
        counter += 1
    specials = {"[CLS]": 101, "[SEP]": 102, "[UNK]": 100, "[PAD]": 0}
    if vocab:
        specials = {k: vocab.get(k, v) for k, v in specials.items()}
    return vocab, specials


def is_ideograph(cp):
    return (0x4E00 <= cp <= 0x9FFF or 0x3400 <= cp <= 0x4DBF or 0x20000 <= cp <= 0x2A6DF
            or 0x2A700 <= cp <= 0x2CEAF or 0xF900 <= cp <= 0xFAFF or 0x2F800 <= cp <= 0x2FA1F)


def is_punctuation(cp, cat):
    return (0x21 <= cp <= 0x2F or 0x3A <= cp <= 0x40 or 0x5B <= cp <= 0x60 or 0x7B <= cp <= 0x7E
            or cat in PUNCT_CATEGORIES)


def basic_tokens(text):
    text = unicodedata.normalize("NFD", text.lower())
    text = "".join(c for c in text if ord(c) not in DIACRITIC and unicodedata.category(c) != "Mn")
    tokens, word = [], ""
    for c in text:
        cp, cat = ord(c), unicodedata.category(c)
        if cp in (0, 0xFFFD):
            continue
        if c in "\t\n\r":
            kind = "space"
        elif cat in ("Cc", "Cf", "Cs", "Co", "Cn"):
            continue
        elif c == " " or cat == "Zs":
            kind = "space"
        elif is_punctuation(cp, cat) or is_ideograph(cp):
            kind = "own"
        else:
            kind = "letter"
        if kind == "letter":
            word += c
            continue
        if word:
            tokens.append(word)
            word = ""
        if kind == "own":
            tokens.append(c)
    if word:
        tokens.append(word)
    return tokens


def word_pieces(token, vocab, unk):
    if len(token) > 100:
        return [unk]
    pieces, start = [], 0
    while start < len(token):
        end = len(token)
        found = None
        while end > start:
            piece = token[start:end] if start == 0 else "##" + token[start:end]
            if piece in vocab:
                found = vocab[piece]
                break
            end -= 1
        if found is None:
            return [unk]
        pieces.append(found)
        start = end
    return pieces


def encode(text, vocab, specials, max_length):
    ids = [specials["[CLS]"]]
    for token in basic_tokens(text):
        for piece in word_pieces(token, vocab, specials["[UNK]"]):
            if len(ids) < max_length - 1:
                ids.append(piece)
    ids.append(specials["[SEP]"])
    return ids


def fit(ids, length, sep):
    return ids if len(ids) <= length else ids[:length - 1] + [sep]


# --- weights and the encoder ------------------------------------------------------------------------

def tensor_names():
    names = [("embeddings.word_embeddings.weight", (len(VOCAB), HIDDEN)),
             ("embeddings.position_embeddings.weight", (POSITIONS, HIDDEN)),
             ("embeddings.token_type_embeddings.weight", (TYPES, HIDDEN)),
             ("embeddings.LayerNorm.weight", (HIDDEN,)),
             ("embeddings.LayerNorm.bias", (HIDDEN,))]
    for l in range(LAYERS):
        p = "encoder.layer.%d." % l
        for part in ("query", "key", "value"):
            names += [(p + "attention.self.%s.weight" % part, (HIDDEN, HIDDEN)),
                      (p + "attention.self.%s.bias" % part, (HIDDEN,))]
        names += [(p + "attention.output.dense.weight", (HIDDEN, HIDDEN)),
                  (p + "attention.output.dense.bias", (HIDDEN,)),
                  (p + "attention.output.LayerNorm.weight", (HIDDEN,)),
                  (p + "attention.output.LayerNorm.bias", (HIDDEN,)),
                  (p + "intermediate.dense.weight", (INTERMEDIATE, HIDDEN)),
                  (p + "intermediate.dense.bias", (INTERMEDIATE,)),
                  (p + "output.dense.weight", (HIDDEN, INTERMEDIATE)),
                  (p + "output.dense.bias", (HIDDEN,)),
                  (p + "output.LayerNorm.weight", (HIDDEN,)),
                  (p + "output.LayerNorm.bias", (HIDDEN,))]
    return names


def random_weights(rng):
    weights = {}
    for name, shape in tensor_names():
        if name.endswith("LayerNorm.weight"):
            w = 1.0 + 0.1 * rng.standard_normal(shape)
        elif name.endswith("bias"):
            w = 0.1 * rng.standard_normal(shape)
        elif "embeddings" in name:
            w = 0.5 * rng.standard_normal(shape)
        else:
            w = rng.standard_normal(shape) / math.sqrt(shape[1])
        weights[name] = w.astype(np.float32)
    return weights


def safetensors(tensors, dtype):
    header, blobs, offset = {}, [], 0
    for name, array in tensors:
        data = array.astype("<f4" if dtype == "F32" else "<f2").tobytes()
        header[name] = {"dtype": dtype, "shape": list(array.shape), "data_offsets": [offset, offset + len(data)]}
        blobs.append(data)
        offset += len(data)
    text = json.dumps(header, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 8)
    return struct.pack("<Q", len(text)) + text + b"".join(blobs)


ERF = np.vectorize(math.erf)


def layer_norm(x, g, b):
    mean = x.mean(axis=-1, keepdims=True)
    var = ((x - mean) ** 2).mean(axis=-1, keepdims=True)
    return (x - mean) / np.sqrt(var + EPS) * g + b


def forward(w, ids, mask, pooling):
    """The pooled output for ids; mask None runs the ids alone, else the additive mask applies."""
    w = {k: v.astype(np.float64) for k, v in w.items()}
    n, dh = len(ids), HIDDEN // HEADS
    x = w["embeddings.word_embeddings.weight"][ids] + w["embeddings.position_embeddings.weight"][:n]
    x = x + w["embeddings.token_type_embeddings.weight"][0]
    x = layer_norm(x, w["embeddings.LayerNorm.weight"], w["embeddings.LayerNorm.bias"])
    add = np.zeros(n) if mask is None else np.array(mask, dtype=np.float64)
    for l in range(LAYERS):
        p = "encoder.layer.%d." % l

        def dense(v, name):
            return np.einsum("ni,oi->no", v, w[p + name + ".weight"]) + w[p + name + ".bias"]

        q, k, v = dense(x, "attention.self.query"), dense(x, "attention.self.key"), dense(x, "attention.self.value")
        context = np.zeros_like(x)
        for h in range(HEADS):
            s = slice(h * dh, (h + 1) * dh)
            scores = np.einsum("id,jd->ij", q[:, s], k[:, s]) / math.sqrt(dh) + add[None, :]
            scores = np.exp(scores - scores.max(axis=1, keepdims=True))
            probs = scores / scores.sum(axis=1, keepdims=True)
            context[:, s] = np.einsum("ij,jd->id", probs, v[:, s])
        x = layer_norm(x + dense(context, "attention.output.dense"),
                       w[p + "attention.output.LayerNorm.weight"], w[p + "attention.output.LayerNorm.bias"])
        hidden = dense(x, "intermediate.dense")
        hidden = 0.5 * hidden * (1.0 + ERF(hidden / math.sqrt(2.0)))
        x = layer_norm(x + dense(hidden, "output.dense"),
                       w[p + "output.LayerNorm.weight"], w[p + "output.LayerNorm.bias"])
    if pooling == "cls":
        return x[0]
    tokens = [i for i in range(n) if add[i] == 0.0]
    return x[tokens].mean(axis=0)


def config(pooling):
    return {
        "inputs": {"input_ids": {"shape": [1, SEQUENCE], "dtype": "int32"},
                   "ext_mask": {"shape": [1, 1, 1, SEQUENCE], "dtype": "float32"}},
        "outputs": {"embedding": {"shape": [1, HIDDEN], "dtype": "float32"}},
        "vocab_size": len(VOCAB), "hidden_size": HIDDEN, "num_hidden_layers": LAYERS,
        "num_attention_heads": HEADS, "intermediate_size": INTERMEDIATE,
        "max_position_embeddings": POSITIONS, "type_vocab_size": TYPES, "layer_norm_eps": EPS,
        "hidden_act": "gelu", "pooling": pooling,
    }


def rounded(values):
    return [float("%.7f" % v) for v in values]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "tests", "fixtures", "semantic"))
    out = parser.parse_args().out

    vocab_text = "\n".join(VOCAB) + "\n"
    vocab, specials = read_vocab(vocab_text)
    rng = np.random.default_rng(SEED)
    weights = random_weights(rng)
    half = {k: v.astype(np.float16).astype(np.float32) for k, v in weights.items()}
    pooler = [("bert.pooler.dense.weight", rng.standard_normal((HIDDEN, HIDDEN)).astype(np.float32))]

    write(os.path.join(out, "vocab.txt"), vocab_text.encode())
    write(os.path.join(out, "model.mlpackage", "config.json"),
          (json.dumps(config("cls"), indent=2, sort_keys=True) + "\n").encode())
    names = [name for name, _ in tensor_names()]
    write(os.path.join(out, "model.mlpackage", "weights.safetensors"),
          safetensors([(n, weights[n]) for n in names], "F32"))
    write(os.path.join(out, "weights-f16.safetensors"),
          safetensors([("bert." + n, half[n]) for n in names] + pooler, "F16"))

    tokens = [{"text": t, "ids": encode(t, vocab, specials, 512)} for t in TOKEN_TEXTS]
    outputs = []
    for text in EMBED_TEXTS:
        ids = fit(encode(text, vocab, specials, 512), SEQUENCE, specials["[SEP]"])
        padded = ids + [specials["[PAD]"]] * (SEQUENCE - len(ids))
        mask = [0.0] * len(ids) + [-10000.0] * (SEQUENCE - len(ids))
        for dtype, w in (("F32", weights), ("F16", half)):
            for pooling in ("cls", "mean"):
                outputs.append({"text": text, "ids": ids, "dtype": dtype, "pooling": pooling,
                                "padded": rounded(forward(w, padded, mask, pooling)),
                                "tokens_only": rounded(forward(w, ids, None, pooling))})
    reference = {"sequence_length": SEQUENCE, "tokens": tokens, "outputs": outputs}
    write(os.path.join(out, "reference.json"),
          (json.dumps(reference, indent=1, sort_keys=True) + "\n").encode())


if __name__ == "__main__":
    main()
