"""Reading Debian's dict-gcide without a dictionary server: gcide.index lists "headword<TAB>offset
<TAB>length" with the numbers in dictd's base-64 digits, over the uncompressed text of gcide.dict.dz
(gzip). Each paragraph of an article ends with a line naming its source, such as "[1913 Webster]",
"[WordNet 1.5]" or "[PJC]"; only the paragraphs that Webster's 1913 edition supplied unchanged
(exactly "[1913 Webster]") are public-domain Webster, and nothing else is taken."""
import gzip
import os
import re
import unicodedata

from . import MissingSource

INDEX = "/usr/share/dictd/gcide.index"
DATA = "/usr/share/dictd/gcide.dict.dz"
_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
_VALUE = {ch: i for i, ch in enumerate(_DIGITS)}


def decode_number(text):
    value = 0
    for ch in text:
        value = value * 64 + _VALUE[ch]
    return value


def require_gcide():
    for path in (INDEX, DATA):
        if not os.path.exists(path):
            raise MissingSource(f"missing {path}: install the Debian package dict-gcide (scripts/install-deps.sh)")


def read_index(path=INDEX):
    """(headword, offset, length) in index order; the database-information entries are skipped."""
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[0].startswith("00-"):
                continue
            try:
                out.append((parts[0], decode_number(parts[1]), decode_number(parts[2])))
            except KeyError:
                continue
    return out


def read_data(path=DATA):
    with gzip.open(path) as f:
        return f.read()


_MARKER = re.compile(r"^\s*\[([^\[\]]+)\]\s*$")


def webster_1913_paragraphs(article):
    """The paragraphs of an article that end with the marker "[1913 Webster]", each joined into one
    line; a paragraph ending with another marker, or with none before the next blank line, is left
    out."""
    kept, pending = [], []
    for line in article.split("\n"):
        m = _MARKER.match(line)
        if m:
            if m.group(1).strip() == "1913 Webster":
                text = " ".join(part.strip() for part in pending if part.strip())
                if text:
                    kept.append(text)
            pending = []
        elif not line.strip():
            pending = []  # a paragraph that ended without a mark of its own is not Webster's
        else:
            pending.append(line)
    return kept


_ACCENTS = {"'": "\u0301", "`": "\u0300", "^": "\u0302", "=": "\u0304", ".": "\u0307", "~": "\u0303",
            '"': "\u0308", ",": "\u0327"}
_NAMED = {"ae": "æ", "AE": "Æ", "oe": "œ", "OE": "Œ", "eth": "ð", "thorn": "þ", "root": "√", "deg": "°",
          "sect": "§", "yogh": "ȝ", "ng": "ŋ", "=oo": "o\u035eo", "oo^": "o\u035do", "=ae": "ǣ", "add": "",
          "asl": "", "udd": "", "*a": "å", "*A": "Å"}


def _accent(m):
    code = m.group(1)
    if code in _NAMED:
        return _NAMED[code]
    if len(code) == 2 and code[0] in _ACCENTS and code[1].isalpha():
        return unicodedata.normalize("NFC", code[1] + _ACCENTS[code[0]])
    if len(code) == 2 and code[1] == "^" and code[0].isalpha():
        return unicodedata.normalize("NFC", code[0] + "\u0306")  # breve
    if len(code) == 2 and code[0] == "-" and code[1].isalpha():
        return code[1]
    if len(code) == 4 and code.endswith("mac") and code[0].isalpha():
        return unicodedata.normalize("NFC", code[0] + "\u0304")
    if len(code) == 2 and code[0] == "*" and code[1].isalpha():
        return unicodedata.normalize("NFC", code[1] + "\u030a")  # ring above
    if len(code) == 3 and code.endswith("um") and code[0].isalpha():
        return unicodedata.normalize("NFC", code[0] + "\u0308")
    if len(code) == 4 and code.endswith("um") and code[0].isalpha() and code[1] != "u":
        return unicodedata.normalize("NFC", code[0] + "\u0308")
    return m.group(0)


# A word of a respelling: syllable stars, or a stress mark between two letters (a quotation mark
# never stands there).
_RESPELLING = re.compile(r"[^\s()]*(?:\*|[^\W\d_]\"[^\W\d_])[^\s()]*")


_MARKED_WORD = re.compile(r"[^\s()\[\]]*[^\W\d_]\*[^\W\d_][^\s()\[\]]*")


def _syllables(word):
    """A pronunciation as Webster printed it: syllables parted by a middle dot, the stressed ones
    followed by an accent mark (GCIDE writes * between syllables, " and ` after stressed ones)."""
    return word.replace("*", "·").replace('"', "´").replace("`", "´")


def plain_text(text):
    """GCIDE's ASCII conventions to readable text: accent codes to letters, {emphasis} braces
    dropped, \\pro*nun"ci*a*tion\\ in parentheses with syllable dots, "--" as a dash."""
    text = re.sub(r"\[([^\]\s]{2,5})\]", _accent, text)
    text = re.sub(r"^(\S[^\\\n]*?) \\\1\\", r"\1", text)  # a pronunciation that only repeats the word
    text = re.sub(r"\\([^\\\n]{1,80})\\", lambda m: "(" + _syllables(m.group(1)) + ")", text)
    # Respellings in parentheses carry the same marks: "(ȧ*bās")", "(-sĕpt"ȧ*b'l; 277)".
    text = re.sub(r"\(([^()]*)\)", lambda m: "(" + _RESPELLING.sub(lambda t: _syllables(t.group(0)), m.group(1)) + ")",
                  text)
    # The respelling right after the headword's pronunciation is all marks and sounds: "(bēt"'n; 95)".
    text = re.sub(r"^([^()\n]*\([^()]*\)) \(([^()]*[*\"`][^()]*)\)",
                  lambda m: m.group(1) + " (" + _syllables(m.group(2)) + ")", text)
    # Derived forms run on after a dash: "— Ap*prov"ing*ly, adv.".
    text = _MARKED_WORD.sub(lambda t: _syllables(t.group(0)), text)
    text = text.replace("{", "").replace("}", "")
    text = text.replace("--", "—")
    return re.sub(r"[ \t]+", " ", text).strip()
