"""The cross-reference links of the research index, along which a question's best verses lift the
verses they point at. A question's first verses by meaning are often near the answer without being
it; the verses that several of them share references with are the passages readers go on to, so the
search adds to every verse a share of the scores of the best verses linked to it.

A link joins two verses whenever a cross-reference (either way) joins them with positive votes; its
weight is log(1 + votes of both directions), so a few much-voted references do not drown the rest.
Each verse keeps its strongest `per_verse` links, and its weights are scaled to sum to 1: a verse
hands on at most its own score, however many references leave it.
"""
import collections
import json
import math
import sqlite3
import os


def read_settings(path):
    """{"links_per_verse": int, "seeds": int, "strength": float, ...} of the model folder's spread.json;
    strength 0 (no spreading) without one."""
    try:
        with open(path, encoding="utf-8") as f:
            settings = json.load(f)
    except FileNotFoundError:
        return {"links_per_verse": 0, "seeds": 0, "strength": 0.0}

    def number(key, low, high, integer):
        value = settings.get(key)
        if isinstance(value, bool) or not isinstance(value, int if integer else (int, float)) or not low <= value <= high:
            raise ValueError(f"{path}: \"{key}\" must be {'a whole number' if integer else 'a number'} "
                             f"from {low} to {high}")
        return value

    number("links_per_verse", 1, 1000, True)
    number("seeds", 1, 10000, True)
    number("strength", 0, 10, False)
    return settings


def links(xrefs, verse_ids, per_verse):
    """(offsets, targets, weights) over the positions of `verse_ids`: the links of the verse at
    position i are targets[offsets[i]:offsets[i + 1]] with their weights, strongest first (ties by
    position), summing to 1. `xrefs` yields (verse_id, ref_id, votes); references to or from verses
    outside the list, from a verse to itself, and without positive votes are left out."""
    position = {v: i for i, v in enumerate(verse_ids)}
    votes = collections.defaultdict(int)
    for source, target, count in xrefs:
        a, b = position.get(source), position.get(target)
        if a is None or b is None or a == b or count <= 0:
            continue
        votes[(a, b)] += count
        votes[(b, a)] += count
    out = collections.defaultdict(list)
    for (a, b), count in votes.items():
        out[a].append((math.log1p(count), b))
    offsets, targets, weights = [0], [], []
    for i in range(len(verse_ids)):
        kept = sorted(out.get(i, ()), key=lambda wb: (-wb[0], wb[1]))[:per_verse]
        total = sum(w for w, _ in kept)
        for w, b in kept:
            targets.append(b)
            weights.append(w / total)
        offsets.append(len(targets))
    return offsets, targets, weights


def read_links(apparatus_path, verse_ids, per_verse):
    """`links` of the built apparatus database's cross-references."""
    if not os.path.exists(apparatus_path):
        raise FileNotFoundError(apparatus_path)
    db = sqlite3.connect(f"file:{apparatus_path}?mode=ro", uri=True)
    try:
        return links(db.execute("SELECT verse_id, ref_id, votes FROM xrefs"), verse_ids, per_verse)
    finally:
        db.close()
