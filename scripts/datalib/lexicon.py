"""Renders the lexicon sources' XML (Strong's dictionaries, Brown-Driver-Briggs, Abbott-Smith) as text.

Definitions come out as plain text; lexicon articles as light Markdown (bold definitions and glosses,
italic emphasis, one line per numbered sense) whose Scripture references are already links of the
form [label](verse://id), since the lexicons' abbreviations ("Jb 8:12", "ψ 10:16") would not be
recognised as references later."""
import re

from .books import osis_ref_to_id

_LINE = "\x00"
_PARAGRAPH = "\x01"
_MARKDOWN_SPECIAL = re.compile(r"([\\*_`\[\]])")
_SIGNS = re.compile(r"^\s*[*\u2020]+\s*")


def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def plain_text(elem, render_child=None):
    """The text of an element and its descendants with whitespace collapsed; `render_child` may
    return a replacement text for a child element (its tail is kept)."""
    parts = [elem.text or ""]
    for child in elem:
        replaced = render_child(child) if render_child else None
        parts.append(replaced if replaced is not None else plain_text(child, render_child))
        parts.append(child.tail or "")
    return collapse("".join(parts))


def collapse(text):
    return re.sub(r"\s+", " ", text).strip()


def escape_markdown(text):
    return _MARKDOWN_SPECIAL.sub(r"\\\1", text)


class ArticleRenderer:
    """Element → light Markdown. Tag sets are given per source."""

    def __init__(self, skip=(), bold=(), italic=(), line=(), paragraph=(), ref_attr="r", unsigned=()):
        self.skip, self.bold, self.italic = set(skip), set(bold), set(italic)
        self.line, self.paragraph, self.ref_attr = set(line), set(paragraph), ref_attr
        # Elements whose text opens with the lexicon's occurrence signs ("*", "**", "†"), which its
        # preface explains and an article shown alone does not: they are left out.
        self.unsigned = set(unsigned)

    def render(self, elem):
        text = re.sub(r"[ \t\r\n]+", " ", self._inner(elem))
        text = re.sub(r" *([\x00\x01][ \x00\x01]*)",
                      lambda m: "\n\n" if _PARAGRAPH in m.group(1) else "\n", text)
        return text.strip()

    def _inner(self, elem):
        text = elem.text or ""
        if local(elem.tag) in self.unsigned:
            text = _SIGNS.sub("", text)
        parts = [escape_markdown(text)]
        for child in elem:
            parts.append(self._element(child))
            parts.append(escape_markdown(child.tail or ""))
        return "".join(parts)

    def _element(self, elem):
        tag = local(elem.tag)
        if tag in self.skip:
            return ""
        if tag == "lb":
            return _LINE
        if tag == "ref" and elem.get(self.ref_attr):
            label = self._inner(elem).strip()
            vid = osis_ref_to_id(elem.get(self.ref_attr))
            return f"[{label}](verse://{vid})" if vid and label else label
        inner = self._inner(elem)
        if tag == "hi" and "super" in (elem.get("rend") or ""):
            return inner
        if tag in self.bold:
            inner = self._wrap(inner, "**")
        elif tag in self.italic:
            inner = self._wrap(inner, "*")
        if tag == "sense" and elem.get("n"):
            n = elem.get("n").strip()
            inner = (f"{n}." if n.isdigit() else n) + " " + inner
        if tag in self.paragraph:
            return _PARAGRAPH + inner
        if tag in self.line:
            return _LINE + inner
        return inner

    @staticmethod
    def _wrap(inner, marker):
        core = inner.strip()
        if not core or _LINE in core or _PARAGRAPH in core:
            return inner
        lead = inner[: len(inner) - len(inner.lstrip())]
        trail = inner[len(inner.rstrip()):]
        return f"{lead}{marker}{core}{marker}{trail}"


BDB = ArticleRenderer(skip=("status", "page"), bold=("def",), italic=("em",), line=("sense",), ref_attr="r")
ABBOTT_SMITH = ArticleRenderer(skip=("note", "pb"), bold=("gloss", "orth"), italic=("emph",),
                               line=("sense",), paragraph=("re",), ref_attr="osisRef", unsigned=("form",))
