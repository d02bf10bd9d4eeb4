"""Turns one raw OSIS verse entry of the KJV module into what the databases store: the plain verse
text, the red-letter spans (UTF-16 offsets into that text) and the verse's word tokens with the
Strong's numbers tagged on them."""
import html
import re
import unicodedata
from dataclasses import dataclass, field

_TAG = re.compile(r"<(/?)([A-Za-z][\w:]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*?)(/?)>")
_ATTR = re.compile(r"([\w:]+)\s*=\s*(?:\"([^\"]*)\"|'([^']*)')")
# Element bodies that are not verse text: translators' notes, psalm and acrostic titles, subscriptions.
_SKIPPED = {"note", "title"}
_DASHES = "\u2014\u2013"


@dataclass
class ParsedVerse:
    text: str
    red_spans: list = field(default_factory=list)  # (start, length) in UTF-16 units
    words: list = field(default_factory=list)  # (word, [Strong's numbers])


def normalize_strongs(raw):
    """'G0025' -> 'G25', 'h430' -> 'H430'; None for anything that is not a letter G/H and digits."""
    m = re.fullmatch(r"\s*([GHgh])0*(\d+)\s*", raw)
    if not m:
        return None
    return m.group(1).upper() + (m.group(2) or "0")


def strongs_of_lemma(lemma):
    """The numbers of a lemma attribute such as 'strong:G3439' or 'strong:H1 strong:H2', in order."""
    numbers = []
    for part in lemma.split():
        if part.startswith("strong:"):
            n = normalize_strongs(part[len("strong:"):])
            if n and n not in numbers:
                numbers.append(n)
    return numbers


def _attrs(text):
    return {m.group(1): m.group(2) if m.group(2) is not None else m.group(3) for m in _ATTR.finditer(text)}


def _utf16_len(s):
    return len(s.encode("utf-16-le")) // 2


def _is_punct(c):
    return unicodedata.category(c).startswith("P")


def parse_verse(raw):
    # Characters of the verse text with, for each, the <q who="Jesus"> it lies in and the <w> it lies in.
    chars, quote_of, word_of = [], [], []
    lemmas = []  # numbers of every <w>, by index
    stack = []  # open elements: (name, kind, id)
    skip = 0
    quote_count = 0
    open_quote = None  # a milestone <q sID/> quotation still open

    def current(kind):
        for name, k, ident in reversed(stack):
            if k == kind:
                return ident
        return None

    pos = 0
    for m in _TAG.finditer(raw):
        if m.start() > pos and not skip:
            text = html.unescape(raw[pos:m.start()])
            q = current("q")
            if q is None:
                q = open_quote
            w = current("w")
            for c in text:
                chars.append(c)
                quote_of.append(q)
                word_of.append(w)
        pos = m.end()
        closing, name, attr_text, self_closing = m.group(1), m.group(2), m.group(3), m.group(4)
        if closing:
            for i in range(len(stack) - 1, -1, -1):
                if stack[i][0] == name:
                    if stack[i][1] == "skip":
                        skip -= 1
                    del stack[i:]
                    break
            continue
        attrs = _attrs(attr_text)
        if self_closing:
            # Milestone quotations (sID ... eID) are the other way OSIS marks a speech.
            if name == "q" and attrs.get("who") == "Jesus" and "sID" in attrs:
                quote_count += 1
                open_quote = quote_count
            elif name == "q" and "eID" in attrs:
                open_quote = None
            continue
        if name in _SKIPPED:
            skip += 1
            stack.append((name, "skip", None))
        elif name == "q":
            ident = None
            if attrs.get("who") == "Jesus":
                quote_count += 1
                ident = quote_count
            stack.append((name, "q" if ident else "other", ident))
        elif name == "w":
            lemmas.append(strongs_of_lemma(attrs.get("lemma", "")))
            stack.append((name, "w", len(lemmas) - 1))
        else:
            stack.append((name, "other", None))
    if pos < len(raw) and not skip:
        for c in html.unescape(raw[pos:]):
            chars.append(c)
            quote_of.append(current("q") or open_quote)
            word_of.append(current("w"))

    # Drop the pilcrow, collapse whitespace, trim.
    out, out_q, out_w = [], [], []
    for c, q, w in zip(chars, quote_of, word_of):
        if c == "\u00b6":
            continue
        if c.isspace():
            if out and out[-1] != " ":
                out.append(" ")
                out_q.append(None)
                out_w.append(None)
            continue
        out.append(c)
        out_q.append(q)
        out_w.append(w)
    while out and out[-1] == " ":
        out.pop()
        out_q.pop()
        out_w.pop()
    text = "".join(out)

    # One span per quotation, from its first to its last visible character.
    spans = {}
    for i, q in enumerate(out_q):
        if q is not None:
            first, last = spans.get(q, (i, i))
            spans[q] = (min(first, i), max(last, i))
    red = []
    for q in sorted(spans, key=lambda k: spans[k][0]):
        first, last = spans[q]
        start = _utf16_len(text[:first])
        red.append((start, _utf16_len(text[first:last + 1])))

    # Word tokens: split on blanks and dashes, strip surrounding punctuation.
    words = []
    for m in re.finditer(r"[^\s" + _DASHES + r"]+", text):
        a, b = m.start(), m.end()
        while a < b and _is_punct(text[a]):
            a += 1
        while b > a and _is_punct(text[b - 1]):
            b -= 1
        if a == b:
            continue
        numbers = []
        for i in range(a, b):
            w = out_w[i]
            if w is not None:
                for n in lemmas[w]:
                    if n not in numbers:
                        numbers.append(n)
        # The word-study lookup compares with the straight apostrophe.
        words.append((text[a:b].replace("\u2019", "'"), numbers))
    return ParsedVerse(text, red, words)
