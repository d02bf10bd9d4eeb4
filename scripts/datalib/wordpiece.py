"""The WordPiece tokenizer of the research engine, in Python: the same basic tokens, greedy longest-match
pieces and framing as the C++ one (lower-cased, accents stripped). Used by the semantic fixture and by
the verse encoder's trainer. Reads the Unicode Diacritic property from Debian's unicode-data.
"""
import unicodedata


def diacritics():
    points = set()
    with open("/usr/share/unicode/PropList.txt", encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            span, prop = [p.strip() for p in line.split(";")]
            if prop != "Diacritic":
                continue
            if ".." in span:
                lo, hi = span.split("..")
                points.update(range(int(lo, 16), int(hi, 16) + 1))
            else:
                points.add(int(span, 16))
    return points


DIACRITIC = diacritics()
SPACE_CATEGORIES = {"Zs", "Zl", "Zp"}
PUNCT_CATEGORIES = {"Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po"}


def trim(s):
    def space(c):
        return unicodedata.category(c) in SPACE_CATEGORIES or c in "\t\n\u000b\u000c\r\u0085"
    start, end = 0, len(s)
    while start < end and space(s[start]):
        start += 1
    while end > start and space(s[end - 1]):
        end -= 1
    return s[start:end]


def read_vocab(text):
    vocab, counter = {}, 0
    for piece in text.split("\n"):
        if piece == "" and counter > 0:
            continue
        vocab[trim(piece)] = counter
        counter += 1
    specials = {"[CLS]": 101, "[SEP]": 102, "[UNK]": 100, "[PAD]": 0}
    if vocab:
        specials = {k: vocab.get(k, v) for k, v in specials.items()}
    return vocab, specials


def is_ideograph(cp):
    return (0x4E00 <= cp <= 0x9FFF or 0x3400 <= cp <= 0x4DBF or 0x20000 <= cp <= 0x2A6DF
            or 0x2A700 <= cp <= 0x2CEAF or 0xF900 <= cp <= 0xFAFF or 0x2F800 <= cp <= 0x2FA1F)


def is_punctuation(cp, cat):
    return (0x21 <= cp <= 0x2F or 0x3A <= cp <= 0x40 or 0x5B <= cp <= 0x60 or 0x7B <= cp <= 0x7E
            or cat in PUNCT_CATEGORIES)


def basic_tokens(text):
    text = unicodedata.normalize("NFD", text.lower())
    text = "".join(c for c in text if ord(c) not in DIACRITIC and unicodedata.category(c) != "Mn")
    tokens, word = [], ""
    for c in text:
        cp, cat = ord(c), unicodedata.category(c)
        if cp in (0, 0xFFFD):
            continue
        if c in "\t\n\r":
            kind = "space"
        elif cat in ("Cc", "Cf", "Cs", "Co", "Cn"):
            continue
        elif c == " " or cat == "Zs":
            kind = "space"
        elif is_punctuation(cp, cat) or is_ideograph(cp):
            kind = "own"
        else:
            kind = "letter"
        if kind == "letter":
            word += c
            continue
        if word:
            tokens.append(word)
            word = ""
        if kind == "own":
            tokens.append(c)
    if word:
        tokens.append(word)
    return tokens


def word_pieces(token, vocab, unk):
    if len(token) > 100:
        return [unk]
    pieces, start = [], 0
    while start < len(token):
        end = len(token)
        found = None
        while end > start:
            piece = token[start:end] if start == 0 else "##" + token[start:end]
            if piece in vocab:
                found = vocab[piece]
                break
            end -= 1
        if found is None:
            return [unk]
        pieces.append(found)
        start = end
    return pieces


def encode(text, vocab, specials, max_length):
    ids = [specials["[CLS]"]]
    for token in basic_tokens(text):
        for piece in word_pieces(token, vocab, specials["[UNK]"]):
            if len(ids) < max_length - 1:
                ids.append(piece)
    ids.append(specials["[SEP]"])
    return ids


def fit(ids, length, sep):
    return ids if len(ids) <= length else ids[:length - 1] + [sep]
