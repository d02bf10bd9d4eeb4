"""How much readers care about each verse, stored beside the verse vectors of the research index.
The search ranks the `pool` verses nearest a question by their score times exp(strength · measure):
among verses that match the question about equally well the ones readers look up come first, and a
verse outside them is never lifted (a factor on the vector's length, as before, lifted John 3:16 into
"who betrayed Jesus"). The fused research search also orders verses its lists placed about equally
well by the measure.

The verses readers ask about are the ones the cross-references meet at: the votes of the references
pointing at a verse and of those leaving it (negative votes count as none). The measure is
log(1 + votes), scaled to 1 at the most referenced verse.
"""
import json
import math
import os
import sqlite3


def read_settings(path):
    """{"strength": float, "pool": int, ...} of the model folder's prior.json; strength 0 (no prior)
    without one."""
    try:
        with open(path, encoding="utf-8") as f:
            settings = json.load(f)
    except FileNotFoundError:
        return {"strength": 0.0, "pool": 0}
    strength = settings.get("strength")
    if not isinstance(strength, (int, float)) or isinstance(strength, bool) or not 0 <= strength <= 10:
        raise ValueError(f"{path}: \"strength\" must be a number from 0 to 10")
    pool = settings.get("pool")
    if not isinstance(pool, int) or isinstance(pool, bool) or pool < 1:
        raise ValueError(f"{path}: \"pool\" must be a whole number of verses, at least 1")
    return settings


def cross_reference_votes(xrefs, verse_ids):
    """Per verse id of `verse_ids`: the positive votes of the references that point at it (their first
    verse) or leave it. `xrefs` yields (verse_id, ref_id, votes)."""
    votes = {v: 0 for v in verse_ids}
    for source, target, count in xrefs:
        count = max(0, count)
        if source in votes:
            votes[source] += count
        if target in votes:
            votes[target] += count
    return votes


def measures(votes):
    """Per verse: log(1 + votes) / log(1 + the largest votes), from 0 to 1; all 0 when no verse has any."""
    top = math.log1p(max(votes.values(), default=0))
    if top <= 0:
        return {v: 0.0 for v in votes}
    return {v: math.log1p(n) / top for v, n in votes.items()}


def read_measures(apparatus_path, verse_ids):
    """The measures of `verse_ids` from the built apparatus database's cross-references."""
    if not os.path.exists(apparatus_path):
        raise FileNotFoundError(apparatus_path)
    db = sqlite3.connect(f"file:{apparatus_path}?mode=ro", uri=True)
    try:
        votes = cross_reference_votes(db.execute("SELECT verse_id, ref_id, votes FROM xrefs"), verse_ids)
    finally:
        db.close()
    return measures(votes)
