"""Reading the Debian SWORD modules for the reference-work builders: module access (with the private
folder that corrects MHCC's driver), the KJV versification, scripture references to verse
identifiers, and OSIS/TEI markup to the light Markdown the application renders (verse links as
[label](verse://<id>), **strong**, *emphasis*, paragraphs as blank lines).
"""
import html
import json
import os
import re
import tempfile

from . import MissingSource

SWORD_ROOT = "/usr/share/sword"

# OSIS book identifiers in canonical order: index + 1 is the book number.
OSIS_BOOKS = [
    "Gen", "Exod", "Lev", "Num", "Deut", "Josh", "Judg", "Ruth", "1Sam", "2Sam", "1Kgs", "2Kgs",
    "1Chr", "2Chr", "Ezra", "Neh", "Esth", "Job", "Ps", "Prov", "Eccl", "Song", "Isa", "Jer", "Lam",
    "Ezek", "Dan", "Hos", "Joel", "Amos", "Obad", "Jonah", "Mic", "Nah", "Hab", "Zeph", "Hag", "Zech",
    "Mal", "Matt", "Mark", "Luke", "John", "Acts", "Rom", "1Cor", "2Cor", "Gal", "Eph", "Phil", "Col",
    "1Thess", "2Thess", "1Tim", "2Tim", "Titus", "Phlm", "Heb", "Jas", "1Pet", "2Pet", "1John",
    "2John", "3John", "Jude", "Rev",
]
OSIS_NUMBER = {name.lower(): i + 1 for i, name in enumerate(OSIS_BOOKS)}


def import_sword():
    try:
        import Sword  # Debian's python3-sword
    except ImportError:
        raise MissingSource("missing the Python SWORD bindings: install the Debian package python3-sword "
                            "(scripts/install-deps.sh) and run the builder with /usr/bin/python3")
    return Sword


def require_module(conf_name, data_dir, package):
    conf = os.path.join(SWORD_ROOT, "mods.d", conf_name)
    data = os.path.join(SWORD_ROOT, "modules", data_dir)
    if not os.path.exists(conf) or not os.path.isdir(data) or not os.listdir(data):
        raise MissingSource(f"missing the SWORD module {conf_name[:-5]}: install the Debian package {package} "
                            "(scripts/install-deps.sh)")


class SwordLibrary:
    """Owns the SWORD managers for the life of the build (a module outlives no manager: a dropped
    manager leaves its modules dangling). MHCC's packaged configuration names the zCom4 driver while
    its files are zCom, which garbles the text, so it is read through a private folder whose copy of
    the configuration names the right driver and links the system's module files."""

    def __init__(self):
        self.Sword = import_sword()
        self.system = self.Sword.SWMgr()
        self._private_dir = None
        self._private = None

    def module(self, name):
        m = self.system.getModule(name)
        if m is None:
            raise MissingSource(f"the SWORD module {name} cannot be opened (reinstall its Debian package)")
        return m

    def mhcc(self):
        if self._private is None:
            self._private_dir = tempfile.TemporaryDirectory(prefix="tovramere-sword-")
            root = self._private_dir.name
            os.makedirs(os.path.join(root, "mods.d"))
            os.symlink(os.path.join(SWORD_ROOT, "modules"), os.path.join(root, "modules"))
            with open(os.path.join(SWORD_ROOT, "mods.d", "mhcc.conf"), encoding="utf-8", errors="replace") as f:
                conf = f.read()
            conf = re.sub(r"(?m)^ModDrv=.*$", "ModDrv=zCom", conf)
            with open(os.path.join(root, "mods.d", "mhcc.conf"), "w", encoding="utf-8") as f:
                f.write(conf)
            self._private = self.Sword.SWMgr(root)
        m = self._private.getModule("MHCC")
        if m is None:
            raise MissingSource("the SWORD module MHCC cannot be opened (reinstall sword-comm-mhcc)")
        return m

    def chapters(self):
        """Yields (book, chapter, verse count) over the KJV versification in canonical order."""
        vk = self.Sword.VerseKey()
        for book in range(1, 67):
            vk.setTestament(1 if book <= 39 else 2)
            vk.setBook(book if book <= 39 else book - 39)
            for chapter in range(1, vk.getChapterMax() + 1):
                vk.setChapter(chapter)
                yield book, chapter, vk.getVerseMax()

    def verse_key(self, book, chapter, verse):
        vk = self.Sword.VerseKey()
        vk.setTestament(1 if book <= 39 else 2)
        vk.setBook(book if book <= 39 else book - 39)
        vk.setChapter(chapter)
        vk.setVerse(verse)
        return vk

    def entry(self, module, book, chapter, verse):
        module.setKey(self.verse_key(book, chapter, verse))
        return module.getRawEntry()

    def lexicon_entries(self, module):
        """Yields (key, raw entry) of a dictionary module in its own key order."""
        module.setPosition(self.Sword.SW_POSITION(1))  # top
        while not ord(module.popError()[:1] or "\x00"):
            yield module.getKeyText(), module.getRawEntry()
            module.increment()


class Versification:
    """Verse counts of the KJV chapters, to turn references into verse identifiers only when the
    verse exists."""

    def __init__(self, chapters):
        self.verses = {(b, c): n for b, c, n in chapters}

    def verse_id(self, book, chapter, verse):
        if verse == 0:
            verse = 1  # a whole-chapter reference points at its first verse
        n = self.verses.get((book, chapter))
        if n is None or not 1 <= verse <= n:
            return None
        return book * 1_000_000 + chapter * 1_000 + verse


_OSIS_REF = re.compile(r"^\s*([1-3]?[A-Za-z]+)\.(\d+)(?:\.(\d+))?")
_LOOSE_REF = re.compile(r"^\s*(?:[A-Za-z]+:)?\s*([1-3]?\s?[A-Za-z]+)\.?\s+(\d+)(?:\s*:\s*(\d+))?")


class RefResolver:
    """Turns the osisRef attributes of the modules into verse identifiers. The standard OSIS form
    ("1John.5.20", "Num.21.6-Num.21.9") is read directly; the abbreviated form of the Scofield notes
    ("mr 2:22", "Scofield:Mt 4:8") through SWORD's own book-name parser, accepted only when SWORD
    reports no error and keeps the chapter and verse (it falls back to other books silently)."""

    def __init__(self, library, versification):
        self.library = library
        self.versification = versification
        self._cache = {}

    def verse_id(self, ref):
        if ref in self._cache:
            return self._cache[ref]
        result = self._resolve(ref)
        self._cache[ref] = result
        return result

    def _resolve(self, ref):
        first = ref.strip().split(" ")[0] if "." in ref.split(" ")[0] else ref.strip()
        m = _OSIS_REF.match(first)
        if m and m.group(1).lower() in OSIS_NUMBER:
            return self.versification.verse_id(OSIS_NUMBER[m.group(1).lower()], int(m.group(2)),
                                               int(m.group(3) or 0))
        m = _LOOSE_REF.match(ref)
        if not m:
            return None
        chapter, verse = int(m.group(2)), int(m.group(3) or 1)
        Sword = self.library.Sword
        vk = Sword.VerseKey()
        vk.setText(f"{m.group(1)} {chapter}:{verse}")
        if ord(vk.popError()[:1] or "\x00"):
            return None
        parts = vk.getOSISRef().split(".")
        if len(parts) != 3 or parts[0].lower() not in OSIS_NUMBER:
            return None
        if int(parts[1]) != chapter or int(parts[2]) != verse:
            return None
        return self.versification.verse_id(OSIS_NUMBER[parts[0].lower()], chapter, verse)


_MD_SPECIAL = re.compile(r"([\\`*_\[\]])")


def escape_markdown(text):
    return _MD_SPECIAL.sub(r"\\\1", text)


_TAG = re.compile(r"<(/?)([A-Za-z][\w:]*)((?:\s+[\w:-]+\s*=\s*(?:\"[^\"]*\"|'[^']*'))*)\s*(/?)>|<!--.*?-->", re.S)
_ATTR = re.compile(r"([\w:-]+)\s*=\s*(?:\"([^\"]*)\"|'([^']*)')")


class _Node:
    __slots__ = ("tag", "attrs", "children")

    def __init__(self, tag, attrs):
        self.tag = tag
        self.attrs = attrs
        self.children = []


# Tags that some module texts carry as escaped text ("&lt;/ol&gt;"): leftovers of their own sources.
_STRAY_HTML = re.compile(r"</?(?:ol|ul|li|p|br|i|b)\s*/?>", re.I)


def _text(raw):
    return _STRAY_HTML.sub(" ", html.unescape(raw))


def _parse(markup):
    """A forgiving tree of the markup: unknown or unbalanced tags never fail (an unmatched end tag is
    ignored, an unclosed element ends with its parent)."""
    root = _Node("#root", {})
    stack = [root]
    pos = 0
    for m in _TAG.finditer(markup):
        if m.start() > pos:
            stack[-1].children.append(_text(markup[pos:m.start()]))
        pos = m.end()
        if m.group(2) is None:
            continue  # comment
        closing, tag, attrs, empty = m.group(1), m.group(2).lower(), m.group(3) or "", m.group(4)
        if closing:
            for i in range(len(stack) - 1, 0, -1):
                if stack[i].tag == tag:
                    del stack[i:]
                    break
            continue
        node = _Node(tag, {a.group(1).lower(): html.unescape(a.group(2) if a.group(2) is not None else a.group(3))
                           for a in _ATTR.finditer(attrs)})
        stack[-1].children.append(node)
        if not empty:
            stack.append(node)
    if pos < len(markup):
        stack[-1].children.append(_text(markup[pos:]))
    return root


PARA = "\x00P\x00"   # paragraph break, resolved when the text is finished
LINE = "\x00L\x00"   # line break
INDENT = "\x00I\x00"  # two spaces that survive the white-space clean-up (nested list items)


class MarkdownWriter:
    """OSIS/TEI markup → Markdown. `refs` resolves an osisRef to a verse identifier (or None);
    `cross_label` turns the target of a dictionary cross-reference (TEI <ref target="Nave:NEBO">)
    into its text."""

    def __init__(self, refs, cross_label=None, item_prefix="- ", list_break=PARA, books=None):
        self.refs = refs
        self.books = book_aliases() if books is None else books
        self.cross_label = cross_label or (lambda target, text: text)
        self.item_prefix = item_prefix
        self.list_break = list_break

    def convert(self, markup):
        return finish(self._render(_parse(markup)))

    def _render(self, node):
        out = []
        for child in node.children:
            if isinstance(child, str):
                out.append(escape_markdown(child))
            else:
                out.append(self._element(child, "".join(out[-4:])))
        return "".join(out)

    def _element(self, node, before=""):
        tag = node.tag
        if tag in ("note", "title"):
            return ""  # notes are apparatus; titles are placed by the builders themselves
        if tag == "div" or tag == "p":
            return PARA + self._render(node) + (PARA if node.children else "")
        if tag == "lb":
            return LINE
        if tag == "list":
            return self.list_break + self._render(node) + self.list_break
        if tag == "item":
            return LINE + self.item_prefix + self._render(node).strip()
        if tag == "row":
            return LINE + " ".join(c for c in (self._render(x).strip() for x in node.children
                                              if not isinstance(x, str)) if c)
        if tag == "hi":
            kind = node.attrs.get("type", "")
            inner = self._render(node)
            mark = "**" if kind == "bold" else "*" if kind == "italic" else ""
            return wrap(inner, mark)
        if tag in ("reference", "ref"):
            inner = self._render(node)
            if "osisref" in node.attrs:
                verse = self._continued(inner, before, self.refs(node.attrs["osisref"]))
                return link(inner, verse)
            if "target" in node.attrs:
                return escape_markdown(self.cross_label(node.attrs["target"], strip_markdown(inner)))
            return inner
        return self._render(node)


    def _continued(self, label, before, verse):
        """The text is the better witness where a module's attribute disagrees with the chapter and
        verse of the citation it marks (Scofield has "Isa 1:9" point at 1:19): the link goes to the
        verse the label reads. A label written without its book ("3:1") continues the citation
        before it ("Jr 2:2; 3:1", where MHCC's attribute names 2 Corinthians). After a book name that
        the attribute contradicts ("Song 1:10,11", read by MHCC as 1 Cor 10:11) the citation is left
        as text, which the application's renderer links with that book, each verse of the list its
        own link. A book the label names itself is the attribute's: the modules' abbreviations ("Jud"
        for Judges) are not the application's."""
        m = _LABEL_VERSE.match(strip_markdown(label))
        if not m or verse is None:
            return verse
        book = verse // 1_000_000
        chapter, number = int(m.group(2)), int(m.group(3))
        agrees = (chapter, number) == (verse // 1_000 % 1_000, verse % 1_000)
        if not m.group(1):
            if named := _BOOK_BEFORE.search(before):
                written = self.books.get(book_key(named.group(1)))
                if not agrees and written and written != book:
                    return None
            elif cited := _CITATION_BEFORE.search(before):
                book = int(cited.group(1)) // 1_000_000
        if agrees and book == verse // 1_000_000:
            return verse
        return self.refs(f"{OSIS_BOOKS[book - 1]}.{chapter}.{number}")


# A citation label: an optional book, then chapter and verse.
_LABEL_VERSE = re.compile(r"^\s*(?:((?:[1-3] ?)?[A-Za-z]+(?: of [A-Z][a-z]+)?)\.? ?)?(\d{1,3}):(\d{1,3})")
# A book name written right before a citation ("Song ", "1 Cor. "), as the application's linker reads
# book names.
_BOOK_BEFORE = re.compile(r"(?<![\w/@–-])((?:[1-3] ?)?[A-Z][a-z]+(?: of [A-Z][a-z]+)?)\.? ?$")
# A verse link followed only by a list separator.
_CITATION_BEFORE = re.compile(r"\]\(verse://(\d+)\)[;,] ?$")


def book_key(name):
    """The lookup key of a book name in the alias table: lower case, letters and digits only."""
    return re.sub(r"[^a-z0-9]", "", name.lower())


def book_aliases():
    """The application's book-alias table (resources/books.json): lookup key → book number."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "books.json")
    with open(path, encoding="utf-8") as f:
        books = json.load(f)["books"]
    return {alias: b["num"] for b in books for alias in b["aliases"]}


def wrap(inner, mark):
    """Emphasis around the visible words only: Markdown delimiters must touch non-space text."""
    if not mark or not inner.strip() or PARA in inner or LINE in inner:
        return inner
    lead = inner[: len(inner) - len(inner.lstrip())]
    trail = inner[len(inner.rstrip()):]
    body = inner.strip()
    if body.startswith("*") or body.endswith("*") or body.endswith("\\"):
        return inner
    return f"{lead}{mark}{body}{mark}{trail}"


_LABEL_EDGE = re.compile(r"^([\s,;.:()]*)(.*?)([\s,;.:()]*)$", re.S)


def link(label, verse):
    if verse is None or PARA in label or LINE in label:
        return label
    m = _LABEL_EDGE.match(label)
    lead, body, trail = m.group(1), m.group(2), m.group(3)
    if not body:
        return label
    return f"{lead}[{body}](verse://{verse}){trail}"


def strip_markdown(text):
    return re.sub(r"\\([\\`*_\[\]])", r"\1", text)


def finish(text):
    """Resolves the break markers and normalises white space: single spaces inside lines, at most
    one blank line between paragraphs, nothing at either end."""
    text = re.sub(r"[ \t\r\n\u00a0]+", " ", text.replace("\u00a0", " "))
    text = re.sub(r" ?(?:\x00[PL]\x00 ?)+", lambda m: "\n\n" if "P" in m.group(0) else "\n", text)
    lines = [line.strip() for line in text.split("\n")]
    text = "\n".join(lines).replace(INDENT, "  ")
    text = re.sub(r"\n{3,}", "\n\n", text)
    return text.strip()


def title_case(heading):
    """NAVE'S UPPER-CASE HEADINGS → Nave's heading case ("TABERNACLES, FEAST OF" → "Tabernacles, Feast of")."""
    small = {"of", "and", "the", "in", "to", "a", "an", "or", "for", "on", "at", "by", "with", "from"}
    words = re.split(r"(\s+|-|\(|\))", heading.lower())
    out = []
    first = True
    for w in words:
        if w and w[0].isalpha():
            if first or w not in small:
                w = w[0].upper() + w[1:]
            first = False
        out.append(w)
    text = "".join(out)
    # Revised Version markers and roman numerals stay in capitals.
    text = re.sub(r"\b(R|A)\. v\.", lambda m: m.group(1) + ". V.", text, flags=re.I)
    return re.sub(r"\b([ivx]+)\b", lambda m: m.group(1).upper() if m.group(1) in ("ii", "iii", "iv", "vi", "vii") else m.group(1), text)


def slugify(text):
    """The article key: lower-case letters and digits, every other run of characters one hyphen."""
    import unicodedata
    folded = unicodedata.normalize("NFKD", text.lower())
    folded = "".join(ch for ch in folded if not unicodedata.combining(ch))
    return re.sub(r"[^0-9a-z]+", "-", folded.replace("æ", "ae").replace("’", "").replace("'", "")).strip("-")
