"""Webster's 1913 articles of single words out of dict-gcide, for the apparatus's gloss popover.
Reading, paragraph selection and the rendering of GCIDE's markup are gcide_reader's, so a word reads
the same in the popover as in the dictionary tab."""
import re

from . import gcide_reader


def headwords(article):
    """The \\Headword\\ forms of an article's first line(s), lower-cased, stress marks removed."""
    first = article.split("\n\n", 1)[0]
    return {re.sub(r"[\"*`'|]", "", h).lower() for h in re.findall(r"\\([^\\]+)\\", first)}


class Webster:
    def __init__(self):
        gcide_reader.require_gcide()
        self._index = {}
        for headword, offset, length in gcide_reader.read_index():
            self._index.setdefault(headword.lower(), []).append((offset, length))
        self._data = gcide_reader.read_data()

    def article(self, word):
        """The 1913 text of every entry headed by `word` (case ignored): one paragraph per line
        of the source's wrapped text joined, paragraphs separated by a blank line; "" when there
        is none."""
        seen, parts = set(), []
        for offset, length in self._index.get(word.lower(), []):
            if (offset, length) in seen:
                continue
            seen.add((offset, length))
            text = self._data[offset:offset + length].decode("utf-8", errors="replace")
            if word.lower() not in headwords(text):
                continue
            for paragraph in gcide_reader.webster_1913_paragraphs(text):
                rendered = gcide_reader.plain_text(paragraph)
                if rendered not in parts:
                    parts.append(rendered)
        return "\n\n".join(parts)
