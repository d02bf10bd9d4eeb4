"""Reads the KJV text module (Debian's sword-text-kjv) through python3-sword."""
import re

from . import MissingSource
from .books import BOOKS

MODULE = "engKJV2006eb"
# The module writes some divine names with stray USFM character markers ("the \\nd LORD\\+nd*"),
# beside or in place of the OSIS <divineName>: markers, not text.
_USFM_MARKER = re.compile(r"\\\+?nd(?:\*|\s?)")


def raw_verses(chapter_headings=False):
    """Yields (book, chapter, verse, raw OSIS entry) for every verse of the canon, in canonical order.
    With chapter_headings, each chapter's heading entry (where Psalm 119's first acrostic title
    sits) comes first as verse 0."""
    try:
        import Sword
    except ImportError:
        raise MissingSource("missing python3-sword: install the Debian package python3-sword (scripts/install-deps.sh)")
    # The manager owns the module: it must stay referenced for as long as the module is read.
    manager = Sword.SWMgr()
    module = manager.getModule(MODULE)
    if module is None:
        raise MissingSource(f"missing the SWORD module {MODULE}: install the Debian package sword-text-kjv "
                            "(scripts/install-deps.sh)")
    key = Sword.VerseKey()
    key.setVersificationSystem("KJV")
    key.setAutoNormalize(False)
    key.setIntros(chapter_headings)
    num = 0
    for testament in (1, 2):
        key.setTestament(testament)
        for book in range(1, key.getBookMax() + 1):
            key.setBook(book)
            num += 1
            if key.getOSISBookName() != BOOKS[num - 1][1]:
                raise RuntimeError(f"unexpected book order in {MODULE}: {key.getOSISBookName()}")
            for chapter in range(1, key.getChapterMax() + 1):
                key.setChapter(chapter)
                for verse in range(0 if chapter_headings else 1, key.getVerseMax() + 1):
                    key.setVerse(verse)
                    module.setKey(key)
                    yield num, chapter, verse, _USFM_MARKER.sub("", module.getRawEntry())
    del module, manager
