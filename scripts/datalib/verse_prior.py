"""How much readers care about each verse, as a factor on the length of its vector in the research
index. A question's score against a verse is the dot product of its unit vector with the stored one,
so a longer verse vector ranks that verse higher among verses that match the question about as well,
with no change to the search itself.

The verses readers ask about are the ones the cross-references meet at: the votes of the references
pointing at a verse and of those leaving it (negative votes count as none). The measure is
log(1 + votes), scaled to 1 at the most referenced verse; the factor is exp(strength · measure), so a
verse without references keeps its length and the most referenced one is e^strength times longer.
"""
import json
import math
import os
import sqlite3


def read_settings(path):
    """{"strength": float, ...} of the model folder's prior.json; strength 0 (no prior) without one."""
    try:
        with open(path, encoding="utf-8") as f:
            settings = json.load(f)
    except FileNotFoundError:
        return {"strength": 0.0}
    strength = settings.get("strength")
    if not isinstance(strength, (int, float)) or isinstance(strength, bool) or not 0 <= strength <= 10:
        raise ValueError(f"{path}: \"strength\" must be a number from 0 to 10")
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


def factors(votes, strength):
    """Per verse: exp(strength · log(1 + votes) / log(1 + the largest votes)); all 1 when no verse has
    any votes or strength is 0."""
    top = math.log1p(max(votes.values(), default=0))
    if top <= 0 or strength == 0:
        return {v: 1.0 for v in votes}
    return {v: math.exp(strength * math.log1p(n) / top) for v, n in votes.items()}


def read_factors(apparatus_path, verse_ids, strength):
    """The factors of `verse_ids` from the built apparatus database's cross-references."""
    if strength == 0:
        return {v: 1.0 for v in verse_ids}
    if not os.path.exists(apparatus_path):
        raise FileNotFoundError(apparatus_path)
    db = sqlite3.connect(f"file:{apparatus_path}?mode=ro", uri=True)
    try:
        votes = cross_reference_votes(db.execute("SELECT verse_id, ref_id, votes FROM xrefs"), verse_ids)
    finally:
        db.close()
    return factors(votes, strength)
