"""Webster's 1913 articles out of dict-gcide, read without dictd: gcide.index holds
"headword TAB base64-offset TAB base64-length" lines into the gzip-compressed gcide.dict.dz.
Only paragraphs that GCIDE marks "[1913 Webster]" are kept (later additions carry other marks)."""
import gzip
import re

from . import require_file

INDEX = "/usr/share/dictd/gcide.index"
DICT = "/usr/share/dictd/gcide.dict.dz"
_B64 = {c: i for i, c in enumerate("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")}
_MARK = re.compile(r"^\s*\[([^\]]+)\]\s*$")
_ACCENT = re.compile(r"\[([a-zA-Z])[\^=`'\"~.,:]\]|\[[\^=`'\"~.,:]([a-zA-Z])\]|\[([a-zA-Z])(?:acute|grave|mac|breve|uml|tilde|cir)\]")
_LIGATURES = {"[ae]": "æ", "[AE]": "Æ", "[oe]": "œ", "[OE]": "Œ", "[root]": "√", "[deg]": "°"}


def _decode(text):
    value = 0
    for c in text:
        value = value * 64 + _B64[c]
    return value


def clean(text):
    """GCIDE's ASCII markup made readable: accent codes to their letters, {cross refs} to words."""
    for code, letter in _LIGATURES.items():
        text = text.replace(code, letter)
    text = _ACCENT.sub(lambda m: m.group(1) or m.group(2) or m.group(3), text)
    text = re.sub(r"[{}]", "", text)
    return text


def webster_blocks(article):
    """The paragraphs of one GCIDE article marked [1913 Webster], without the marks."""
    kept, block = [], []
    for line in article.split("\n"):
        m = _MARK.match(line)
        if m:
            if m.group(1) == "1913 Webster" and any(l.strip() for l in block):
                kept.append("\n".join(block).strip("\n"))
            block = []
        else:
            block.append(line)
    return kept


def headwords(article):
    """The \\Headword\\ forms of an article's first line(s), lower-cased, stress marks removed."""
    first = article.split("\n\n", 1)[0]
    return {re.sub(r"[\"*`'|]", "", h).lower() for h in re.findall(r"\\([^\\]+)\\", first)}


class Webster:
    def __init__(self):
        require_file(INDEX, "dict-gcide")
        require_file(DICT, "dict-gcide")
        self._index = {}
        with open(INDEX, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) == 3:
                    self._index.setdefault(parts[0].lower(), []).append((_decode(parts[1]), _decode(parts[2])))
        with gzip.open(DICT) as f:
            self._data = f.read()

    def article(self, word):
        """The 1913 text of every entry headed by `word` (case ignored), entries separated by a blank
        line, or "" when there is none."""
        seen, parts = set(), []
        for offset, length in self._index.get(word.lower(), []):
            if (offset, length) in seen:
                continue
            seen.add((offset, length))
            text = self._data[offset:offset + length].decode("utf-8", errors="replace")
            if word.lower() not in headwords(text):
                continue
            blocks = webster_blocks(text)
            if blocks:
                parts.append(clean("\n\n".join(blocks)))
        return "\n\n".join(parts)
