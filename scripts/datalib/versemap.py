"""Verse identifiers (book × 1,000,000 + chapter × 1,000 + verse) from OSIS references, and the set of
verses the KJV actually has, read from the SWORD KJV module through python3-sword."""
import bisect
import functools
import re

OSIS_BOOKS = [
    "Gen", "Exod", "Lev", "Num", "Deut", "Josh", "Judg", "Ruth", "1Sam", "2Sam", "1Kgs", "2Kgs", "1Chr",
    "2Chr", "Ezra", "Neh", "Esth", "Job", "Ps", "Prov", "Eccl", "Song", "Isa", "Jer", "Lam", "Ezek", "Dan",
    "Hos", "Joel", "Amos", "Obad", "Jonah", "Mic", "Nah", "Hab", "Zeph", "Hag", "Zech", "Mal", "Matt",
    "Mark", "Luke", "John", "Acts", "Rom", "1Cor", "2Cor", "Gal", "Eph", "Phil", "Col", "1Thess", "2Thess",
    "1Tim", "2Tim", "Titus", "Phlm", "Heb", "Jas", "1Pet", "2Pet", "1John", "2John", "3John", "Jude", "Rev",
]
BOOK_NUMBER = {name: i + 1 for i, name in enumerate(OSIS_BOOKS)}
KJV_MODULE = "engKJV2006eb"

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
        try:
            import Sword
        except ImportError:
            from . import MissingSource
            raise MissingSource("missing python3-sword: install the Debian packages python3-sword and "
                                "sword-text-kjv (scripts/install-deps.sh)")
        self._mgr = Sword.SWMgr()  # must outlive every use of its modules
        module = self._mgr.getModule(KJV_MODULE)
        if module is None:
            from . import MissingSource
            raise MissingSource(f"missing SWORD module {KJV_MODULE}: install the Debian package sword-text-kjv "
                                "(scripts/install-deps.sh)")
        self.raw = {}
        self._plain = {}
        self._words = None
        key = Sword.VerseKey()
        key.setVersificationSystem("KJV")
        key.setPosition(Sword.SW_POSITION(1))
        while True:
            if key.getChapter() > 0 and key.getVerse() > 0:
                ref = parse_osis(key.getOSISRef())
                if ref:
                    module.setKey(key)
                    self.raw[make_id(*ref)] = module.getRawEntry()
            key.increment(1)
            if key.popError() != "\x00":
                break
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
        raw = self.raw.get(verse_id, "")
        raw = re.sub(r"<note\b.*?</note>", " ", raw, flags=re.S)
        raw = re.sub(r"<title\b.*?</title>", " ", raw, flags=re.S)
        raw = re.sub(r"<[^>]+>", "", raw).replace("¶", "")
        text = self._plain[verse_id] = re.sub(r"\s+", " ", raw).strip()
        return text
