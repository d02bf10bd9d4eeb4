"""The rows of the Strong's lexicon's full-text index (entries_fts), so that a search for an English
word leads with the entry the KJV renders by that word most often: "faith" is πίστις (239 verses)
before ἀπιστία "unbelief", whose definition merely mentions faith; "shepherd" is רָעָה and ποιμήν
before the one-occurrence ἀρχιποίμην.

Besides the lemma, the transliteration and the definition, a row holds:
- kjv: every English word the KJV renders the entry by (from the Strong's tagging of its words),
  repeated by how often it does so (the square root of the count, at most REPEAT_CAP times);
- the transliteration likewise repeated by how often the entry occurs at all, so "agape" is ἀγάπη
  (116 verses) before ἀγαπητός;
- pad: a filler that brings every row to one length.

Why the filler: FTS5's bm25 divides by the row's length against the average row length, which would
punish exactly the frequent entries the repetitions raise. With every row equally long, the rank of
rows that match one term orders them by the number of times the term occurs in them, weighted per
column by the stored rank configuration. The filler is a private-use character that no reader types
and that the rank weighs 0.
"""
import collections
import math
import re

FILLER = "\ue000"
REPEAT_CAP = 32
# Rows are padded to the length this share of the rows reaches; the few longer ones stay as they are
# (a little behind, as bm25 would have them anyway).
PADDED_SHARE = 0.99
COLUMNS = ("id", "lemma", "translit", "definition", "kjv", "pad")
# The stored rank: every text column weighs one occurrence alike (the repetitions carry the
# frequency); the filler never counts.
RANK = "bm25(0, 1, 1, 1, 1, 0)"

_WORD = re.compile(r"[^\W_]+")


def rendering_words(text, stop_words):
    """The lower-cased words of a tagged English text that name something: at least three letters,
    not a stop word ("is my shepherd" is "shepherd")."""
    return [w for w in _WORD.findall(text.lower()) if len(w) >= 3 and w not in stop_words]


def rendering_counts(tagged, stop_words):
    """(per number: Counter of rendering words, per number: tagged words) from (word, numbers) pairs;
    a word tagged with two numbers counts for both."""
    words = collections.defaultdict(collections.Counter)
    totals = collections.Counter()
    for text, numbers in tagged:
        found = rendering_words(text, stop_words)
        for number in numbers:
            totals[number] += 1
            words[number].update(found)
    return words, totals


def repeats(count):
    """How many times a word said `count` times stands in the row: 1 for a word said once, growing
    as the square root, at most REPEAT_CAP."""
    if count <= 0:
        return 0
    return max(1, min(REPEAT_CAP, round(math.sqrt(count))))


def token_count(text):
    """The words of a text as the index counts them, near enough for padding; the filler counts too."""
    return len(_WORD.findall(text)) + text.count(FILLER)


def index_rows(entries, words, totals):
    """One row per (id, lemma, translit, definition) of `entries`, in COLUMNS order, all padded to
    one length (see the module's description)."""
    rows = []
    for sid, lemma, translit, definition in entries:
        kjv = []
        for word, count in sorted(words.get(sid, {}).items()):
            kjv += [word] * repeats(count)
        said = [translit] * repeats(totals.get(sid, 0)) if translit else []
        rows.append([sid, lemma, " ".join(said or [translit]), definition, " ".join(kjv)])
    lengths = [sum(token_count(text) for text in row[1:]) for row in rows]
    if not rows:
        return []
    target = sorted(lengths)[min(len(lengths) - 1, int(len(lengths) * PADDED_SHARE))]
    return [tuple(row + [" ".join([FILLER] * max(0, target - length))]) for row, length in zip(rows, lengths)]
