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
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from datalib.wordpiece import encode, fit, read_vocab  # noqa: E402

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

# The tokenizer, written from the tokenizer's description, lives in datalib.wordpiece.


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
