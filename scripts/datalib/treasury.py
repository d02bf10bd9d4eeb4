"""The layout of Spurgeon's Treasury of David in its SWORD module: the whole psalm sits in verse 1,
divided by section titles (the overview with its title and division notes, "EXPOSITION",
"EXPLANATORY NOTES AND QUAINT SAYINGS", "HINTS TO THE VILLAGE PREACHER", lists of works), and
inside the verse sections by bold markers "Verse 1.", "Verses 3, 4.", "Verses 1-4." or "Ver. 2.".
Psalm 119 repeats exposition, notes and hints once for each verse, and marks each verse group with
a stray "Psalms 119:2*" line, which is dropped."""
import re
from collections import namedtuple

SECTION_TITLE = re.compile(r'<title type="x-s">(.*?)</title>', re.S)
VERSE_MARKER = re.compile(r'<hi type="bold">\s*(?:Verses?|Ver\.)\s*(\d+(?:\s*(?:[-–,]|and)\s*\d+)*)\s*\.?\s*</hi>')
STRAY_MARKER = re.compile(r"Psalms?\s+\d+:\d+\*")

PsalmParts = namedtuple("PsalmParts", "overview verse_sections")

KINDS = (
    ("EXPOSITION", "exposition", ""),
    ("EXPLANATORY NOTES AND QUAINT SAYINGS", "notes", "Explanatory Notes and Quaint Sayings"),
    ("HINTS TO THE VILLAGE PREACHER", "hints", "Hints to the Village Preacher"),
    ("HINTS TO PREACHERS", "hints", "Hints to Preachers"),
    ("WORKS UPON", "works", ""),
    ("WORK UPON", "works", ""),
)


def _plain(markup):
    return re.sub(r"\s+", " ", re.sub(r"<[^>]+>", " ", markup)).strip()


def sections(raw):
    """(title markup or None, kind, heading, content markup) in reading order. A title that runs on
    into text (one hints title carries its first hint) gives that text back to the content."""
    raw = STRAY_MARKER.sub("", raw)
    found = list(SECTION_TITLE.finditer(raw))
    out = []
    if not found or found[0].start() > 0:
        out.append((None, "overview", "", raw[: found[0].start() if found else len(raw)]))
    for i, m in enumerate(found):
        content = raw[m.end(): found[i + 1].start() if i + 1 < len(found) else len(raw)]
        title = m.group(1)
        plain = _plain(title).upper()
        kind, heading, extra = None, "", ""
        for prefix, k, h in KINDS:
            if plain.startswith(prefix):
                kind, heading = k, h
                if k in ("exposition", "notes", "hints"):
                    # Text after the name of the section belongs to its content.
                    cut = re.search(re.escape(prefix.split()[-1]) + r"\.?", title, re.I)
                    extra = title[cut.end():] if cut else ""
                break
        if kind is None:
            kind = "other"
        out.append((title, kind, heading, extra + content))
    return out


def _segments(content, verse_count):
    """Splits a verse section at its markers: (first, last, markup), with (None, None, markup) for
    text that belongs to no verse of the psalm (the text before the first marker)."""
    marks = list(VERSE_MARKER.finditer(content))
    lead = content[: marks[0].start() if marks else len(content)]
    out = [(None, None, lead)] if _plain(lead) else []
    for i, m in enumerate(marks):
        numbers = [int(n) for n in re.findall(r"\d+", m.group(1))]
        first, last = min(numbers), max(numbers)
        if not 1 <= first <= verse_count:
            # A mark beyond the psalm's verses (a misprint): the text stays, on the whole psalm or
            # with the section before it.
            first = last = None
        end = marks[i + 1].start() if i + 1 < len(marks) else len(content)
        out.append((first, last, content[m.end():end]))
    return out


def psalm_parts(raw, verse_count):
    """The psalm as commentary entries: its overview (everything before the first exposition,
    section titles kept as bold lines) and (first, last, heading, markup) verse sections: the
    exposition by verse, running on over verses that have no marker of their own; the notes and the
    hints gathered per verse range, with text on the whole psalm as the range 1..last verse."""
    overview = []
    exposition = []
    gathered = {}   # (kind, heading) -> {(first, last): [markup]}
    current = None
    for title, kind, heading, content in sections(raw):
        if kind in ("exposition", "notes", "hints"):
            current = (kind, heading)
        elif kind == "works":
            current = ("works", "")
            continue
        if current is None:
            name = _plain(title or "")
            if title and not re.match(r"(?i)^psalms?\s+\d+(\s+overview)?$", name):
                overview.append(f'<div><hi type="bold">{name.title()}</hi></div>')
            overview.append(content)
            continue
        if current[0] == "works":
            continue
        if kind == "other":
            content = f'<div><hi type="bold">{_plain(title)}</hi></div>' + content
        for first, last, markup in _segments(content, verse_count):
            if current[0] == "exposition":
                if first is None:
                    if exposition:
                        exposition[-1][2] += markup
                    else:
                        exposition.append([None, None, markup])
                else:
                    exposition.append([first, last, markup])
            else:
                key = (first or 1, last or verse_count)
                gathered.setdefault(current, {}).setdefault(key, []).append(markup)

    sections_out = []
    # Exposition lead without a marker of its own opens the first marked verse section.
    if exposition and exposition[0][0] is None:
        lead = exposition.pop(0)[2]
        if exposition:
            exposition[0][2] = lead + exposition[0][2]
        else:
            exposition.append([1, verse_count, lead])
    exposition.sort(key=lambda s: (s[0], s[1]))
    for i, (first, last, markup) in enumerate(exposition):
        following = exposition[i + 1][0] - 1 if i + 1 < len(exposition) else verse_count
        sections_out.append((first, max(last, min(following, verse_count)), "", markup))
    for (kind, heading), by_range in gathered.items():
        for (first, last) in sorted(by_range):
            joined = "".join(f"<div>{m}</div>" for m in by_range[(first, last)])
            sections_out.append((first, min(last, verse_count), heading, joined))
    return PsalmParts("".join(overview), sections_out)


def psalm_markup(raw):
    """The whole psalm for reading as one text: every section title becomes a bold line (the
    psalm's own title line is left to the section title)."""
    raw = STRAY_MARKER.sub("", raw)

    def heading(m):
        name = _plain(m.group(1))
        if re.match(r"(?i)^psalms?\s+\d+$", name):
            return ""
        if re.match(r"(?i)^psalms?\s+\d+\s+overview$", name):
            name = "Overview"
        return f'<div><hi type="bold">{m.group(1) if "<" in m.group(1) else name}</hi></div>'

    return SECTION_TITLE.sub(heading, raw)


# About this many characters of markup in one part of a psalm's explanatory notes.
NOTES_PART = 24000


def _note_groups(raw, verse_count):
    """Cuts a psalm's explanatory notes once a part has grown to NOTES_PART, before a verse marker
    that moves on to a later verse (never between two notes on the same verse): (first, last,
    markup), a part running from the verse it opens with to the verse before the next part's."""
    cuts, start, previous = [(1, 0)], 0, None
    for m in VERSE_MARKER.finditer(raw):
        numbers = [int(n) for n in re.findall(r"\d+", m.group(1)) if 1 <= int(n) <= verse_count]
        if not numbers:
            continue
        moves_on, previous = previous is not None and min(numbers) > previous, min(numbers)
        if moves_on and min(numbers) > cuts[-1][0] and m.start() - start >= NOTES_PART:
            cuts.append((min(numbers), m.start()))
            start = m.start()
    parts = []
    for i, (first, at) in enumerate(cuts):
        last, end = (cuts[i + 1][0] - 1, cuts[i + 1][1]) if i + 1 < len(cuts) else (verse_count, len(raw))
        parts.append((first, last, raw[at:end]))
    return parts


def psalm_divisions(raw, verse_count):
    """The psalm in reading order as (heading, markup) pairs: its overview and exposition (empty
    heading), its explanatory notes (in parts by verse when they are long) and its hints. A whole
    psalm runs to 190,000 characters, most of it the gathered notes; shorter sections read as the
    book is laid out and keep a search snippet from scanning the whole psalm."""
    raw = STRAY_MARKER.sub("", raw)
    titled = [(kind, heading) for title, kind, heading, _ in sections(raw) if title is not None]
    divisions, start, current, seen = [], 0, ("overview", ""), set()
    for m, (kind, heading) in zip(SECTION_TITLE.finditer(raw), titled):
        if kind in ("notes", "hints") and kind not in seen:
            seen.add(kind)
            if m.start() > start:
                divisions.append((current, raw[start:m.start()]))
                start, current = m.start(), (kind, heading)
    divisions.append((current, raw[start:]))

    out = []
    for (kind, heading), markup in divisions:
        groups = _note_groups(markup, verse_count) if kind == "notes" else [(None, None, markup)]
        for first, last, part in groups:
            if len(groups) > 1:
                verses = f"verse {first}" if first == last else f"verses {first}–{last}"
                out.append((f"{heading}, {verses}", part))
            else:
                out.append((heading, part))
    return out


# The Hebrew letters that head the 22 stanzas of Psalm 119, as the KJV spells them.
STANZAS = ["Aleph", "Beth", "Gimel", "Daleth", "He", "Vau", "Zain", "Cheth", "Teth", "Jod", "Caph",
           "Lamed", "Mem", "Nun", "Samech", "Ain", "Pe", "Tzaddi", "Koph", "Resh", "Schin", "Tau"]


def psalm119_parts(raw):
    """Psalm 119 as its introduction and its 22 stanzas of eight verses, each in runs of verses
    ((title, markup) pairs): the whole psalm would be one text of some 1.5 million characters. A
    stanza starts at the stray verse mark of its first verse that the module carries."""
    marks = {}
    for m in re.finditer(r"Psalms?\s+119:(\d+)\*", raw):
        marks.setdefault(int(m.group(1)), m.start())
    starts = []
    for i in range(22):
        found = [marks[v] for v in range(8 * i + 1, 8 * i + 9) if v in marks]
        starts.append(min(found) if found else None)
    cuts = [s for s in starts if s is not None]
    if len(cuts) != 22 or cuts != sorted(cuts):
        return [("Psalm 119", psalm_markup(raw))]
    parts = [("Psalm 119", psalm_markup(raw[: cuts[0]]))]
    for i, start in enumerate(cuts):
        end = cuts[i + 1] if i + 1 < len(cuts) else len(raw)
        # A stanza runs to 90,000 characters: it is read in runs of verses of about NOTES_PART.
        first, last = 8 * i + 1, 8 * i + 8
        runs = [(first, start)]
        for verse in range(first + 1, last + 1):
            at = marks.get(verse)
            if at is not None and runs[-1][1] < at < end and at - runs[-1][1] >= NOTES_PART:
                runs.append((verse, at))
        for j, (verse, at) in enumerate(runs):
            upto, stop = (runs[j + 1][0] - 1, runs[j + 1][1]) if j + 1 < len(runs) else (last, end)
            verses = f"{verse}" if verse == upto else f"{verse}–{upto}"
            parts.append((f"Psalm 119:{verses} {STANZAS[i]}", psalm_markup(raw[at:stop])))
    return parts
