"""Verse identifiers (book × 1,000,000 + chapter × 1,000 + verse) from OSIS references, and the set of
verses the KJV actually has with their text, for builders that must drop what the KJV lacks."""
import bisect
import functools
import re

from . import kjv as kjv_module
from .books import BOOKS
from .osis import parse_verse

OSIS_BOOKS = [osis for _, osis, _ in BOOKS]
BOOK_NUMBER = {name: i + 1 for i, name in enumerate(OSIS_BOOKS)}

_OSIS_VERSE = re.compile(r"^([1-3]?[A-Za-z]+)\.(\d+)(?:\.(\d+))?$")


def make_id(book, chapter, verse):
    return book * 1_000_000 + chapter * 1_000 + verse


def split_id(verse_id):
    return verse_id // 1_000_000, verse_id // 1_000 % 1_000, verse_id % 1_000


@functools.lru_cache(maxsize=None)
def parse_osis(ref):
    """'John.3.16' -> (43, 3, 16); 'Gen.13' -> (1, 13, None); anything else -> None."""
    m = _OSIS_VERSE.match(ref.strip())
    if not m or m.group(1) not in BOOK_NUMBER:
        return None
    verse = int(m.group(3)) if m.group(3) else None
    return BOOK_NUMBER[m.group(1)], int(m.group(2)), verse


@functools.lru_cache(maxsize=None)
def osis_id(ref):
    """A single-verse OSIS reference as a verse id, or None."""
    p = parse_osis(ref)
    if not p or p[2] is None:
        return None
    return make_id(*p)


class KJV:
    """The verses of the KJV module with their raw OSIS entries, in canonical order."""

    def __init__(self):
        self.raw = {make_id(b, c, v): raw for b, c, v, raw in kjv_module.raw_verses()}
        self._plain = {}
        self._words = None
        self.ids = sorted(self.raw)
        self.id_set = set(self.ids)
        last = {}
        for vid in self.ids:
            b, c, v = split_id(vid)
            last[(b, c)] = max(v, last.get((b, c), 0))
        self.last_verse = last  # (book, chapter) -> number of verses

    def has(self, verse_id):
        return verse_id in self.id_set

    def ids_between(self, first, last):
        """The KJV's verses from first to last, both included."""
        return self.ids[bisect.bisect_left(self.ids, first):bisect.bisect_right(self.ids, last)]

    def chapter_ids(self, book, chapter):
        n = self.last_verse.get((book, chapter), 0)
        return [make_id(book, chapter, v) for v in range(1, n + 1)]

    def verses_with_word(self, word):
        """The verses whose plain text holds `word` as a whole word (letter case ignored)."""
        if self._words is None:
            self._words = {}
            for vid in self.ids:
                for token in set(re.findall(r"[\w’']+", self.plain(vid).lower())):
                    self._words.setdefault(token, []).append(vid)
        return self._words.get(word.lower(), [])

    def plain(self, verse_id):
        """The verse text without notes, titles and markup (for word matching)."""
        cached = self._plain.get(verse_id)
        if cached is not None:
            return cached
        text = self._plain[verse_id] = parse_verse(self.raw.get(verse_id, "")).text
        return text
