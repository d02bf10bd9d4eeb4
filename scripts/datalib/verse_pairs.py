"""The training pairs of the verse encoder: a KJV verse and the same verse in the World English Bible,
a Nave topic line and each verse it lists, a commentary sentence and each verse it comments on.
Pure functions over texts, so that they can be tested on inline fixtures; the trainer reads the
sources and hands them in.
"""
import html
import random
import re

from . import MissingSource

WEB_MODULE = "engWEB2015eb"

VERSE_LINK = re.compile(r"\[([^\]]*)\]\(verse://(\d+)\)")
MARKUP = re.compile(r"[*_`#>]")
SPACES = re.compile(r"\s+")
NOTE = re.compile(r"<note\b[^>]*?(?:/>|>.*?</note>)", re.S)
TITLE = re.compile(r"<title\b[^>]*?(?:/>|>.*?</title>)", re.S)
TAG = re.compile(r"<[^>]*>")
SPACE_BEFORE_PUNCTUATION = re.compile(r" +(?=[,.;:!?’”)\]])")
SENTENCE_END = re.compile(r"(?<=[.!?;])[\"'”’)]*\s+(?=[\"'“‘(]?[A-Z])")


def osis_plain(raw):
    """The words of one raw OSIS verse: notes and titles removed with their content, other tags
    dropped, entities decoded, spaces collapsed. A note often sits between two words with no space
    around it, so it leaves a space behind, which a punctuation mark after it takes back."""
    text = NOTE.sub(" ", raw)
    text = TITLE.sub("", text)
    text = TAG.sub("", text)
    text = SPACES.sub(" ", html.unescape(text)).strip()
    return SPACE_BEFORE_PUNCTUATION.sub("", text)


def plain_markdown(text):
    """The reading text of a stored Markdown passage: verse links by their labels, no emphasis marks."""
    text = VERSE_LINK.sub(lambda m: m.group(1), text)
    return SPACES.sub(" ", MARKUP.sub("", text)).strip()


def verse_pairs(kjv, web):
    """(WEB text, verse id) for every verse both texts hold (kjv, web: id -> text); references the
    KJV lacks or whose WEB text is empty are skipped."""
    return [(web[v], v) for v in sorted(kjv) if web.get(v)]


def nave_pairs(headword, body, known):
    """(topic text, verse id) for every verse a Nave entry's lines list. A line is "- subtopic" with
    verse links; the topic text is the headword with the subtopic's words. Only ids in `known`."""
    pairs = []
    for line in body.split("\n"):
        line = line.strip().lstrip("-").strip()
        ids = [int(m.group(2)) for m in VERSE_LINK.finditer(line)]
        if not ids:
            continue
        words = VERSE_LINK.sub("", line)
        words = SPACES.sub(" ", re.sub(r"[;,:.]+(\s*[;,:.]+)*", lambda m: m.group(0)[0], words)).strip(" ;,.:-")
        words = re.sub(r"\b(See|see)\b\s*$", "", words).strip(" ;,.:-")
        text = headword if not words else f"{headword}: {words}"
        seen = set()
        for v in ids:
            if v in known and v not in seen:
                seen.add(v)
                pairs.append((text, v))
    return pairs


def sentences(text, shortest=40, longest=400):
    """The sentences of a commentary passage, of reasonable length for a pair."""
    out = []
    for paragraph in text.split("\n"):
        paragraph = plain_markdown(paragraph)
        for s in SENTENCE_END.split(paragraph):
            s = s.strip()
            if shortest <= len(s) <= longest:
                out.append(s)
    return out


def commentary_pairs(book, chapter, verse_start, verse_end, text, known, per_sentence=3):
    """(sentence, verse id) for the verses a commentary entry covers: each sentence with up to
    `per_sentence` of the entry's verses, spread evenly. Chapter or book introductions (verse 0) give
    nothing, and a range given backwards is read forwards."""
    if chapter < 1 or verse_start < 1:
        return []
    lo, hi = sorted((verse_start, max(verse_end, verse_start)))
    ids = [book * 1000000 + chapter * 1000 + v for v in range(lo, hi + 1)]
    ids = [v for v in ids if v in known]
    if not ids:
        return []
    pairs = []
    for i, s in enumerate(sentences(text)):
        step = max(1, len(ids) // per_sentence)
        chosen = ids[i % step::step][:per_sentence]
        pairs.extend((s, v) for v in chosen)
    return pairs


def held_out(verse_ids, fraction, seed):
    """The set of verses kept out of every source: a seeded sample of `fraction` of them."""
    ordered = sorted(verse_ids)
    return set(random.Random(seed).sample(ordered, round(len(ordered) * fraction)))


def split(pairs, held):
    """Pairs whose verse is not held out."""
    return [(t, v) for t, v in pairs if v not in held]


def read_web_verses():
    """id -> plain World English Bible text (Debian's sword-text-web), read in the module's own
    versification; references outside the KJV's numbering are the caller's to skip."""
    from .sword_text import OSIS_NUMBER, import_sword
    Sword = import_sword()
    manager = Sword.SWMgr()
    module = manager.getModule(WEB_MODULE)
    if module is None:
        raise MissingSource(f"missing the SWORD module {WEB_MODULE}: install the Debian package sword-text-web "
                            "(scripts/install-deps.sh)")
    key = Sword.VerseKey()
    key.setVersificationSystem(module.getConfigEntry("Versification") or "KJV")
    key.setAutoNormalize(False)
    key.setIntros(False)
    out = {}
    for testament in (1, 2):
        key.setTestament(testament)
        for b in range(1, key.getBookMax() + 1):
            key.setBook(b)
            book = OSIS_NUMBER.get(key.getOSISBookName().lower())
            if book is None:
                continue
            for chapter in range(1, key.getChapterMax() + 1):
                key.setChapter(chapter)
                for verse in range(1, key.getVerseMax() + 1):
                    key.setVerse(verse)
                    module.setKey(key)
                    text = osis_plain(module.getRawEntry())
                    if text:
                        out[book * 1000000 + chapter * 1000 + verse] = text
    del module, manager
    return out
