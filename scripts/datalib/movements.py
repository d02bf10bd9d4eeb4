"""Where a person of the Bible was: the stops of a traced journey.

A place named in a verse that also names a person is not yet a place the person went to ("Lucius of
Cyrene", "a seller of purple, of the city of Thyatira", "unto the great river, the river Euphrates").
A place counts as a stop of the person when the data says so or the verse moves the person there:
- Theographic's own record: the person is listed among those who have been at the place
  ("hasBeenHere"), or
- in one of the person's verses (their own, or those of an event they take part in) the place's name
  follows a verb of coming, going or staying and a preposition, within the same clause, and the clause
  is not an intention or a command ("I will come unto you", "to go into the land of Canaan").
Stops are ordered by the verse, then the position in the verse, at which the person first reaches
them; each place once; regions and people groups are left out (a journey runs between places)."""
import re

# Verbs of arriving, leaving, passing and staying, in the KJV's forms. Second-person forms ("as thou
# goest toward Assyria") describe a direction, not a journey, and are left out.
MOVE_VERBS = set("""
came come cometh coming went go goeth going gone departed depart departing sailed sail sailing arrived
landed journeyed journeying removed passed passing fled returned returning entered entering abode dwelt
dwelleth sojourned tarried continued brought led carried got touched launched loosed fetched walked
walking wandered ascended descended withdrew turned born buried died pitched encamped lodged stayed
rested waited preached taught baptized baptizing crossed reached escaped
""".split())
PREPOSITIONS = {"to", "unto", "into", "at", "in", "from", "toward", "towards", "through", "by", "over",
                "near", "against", "of", "throughout", "upon", "on", "out"}
# "out of", "over against", "the land of", "the city of" … may stand between the preposition and the
# name; "of" alone (Lucius of Cyrene) does not count unless another preposition precedes it.
FILLERS = {"the", "land", "city", "country", "wilderness", "coast", "coasts", "borders", "plain", "plains",
           "region", "regions", "cities", "mount", "mountain", "river", "valley", "isle", "island", "parts",
           "against", "of", "a", "place", "called", "which", "is", "haven", "east", "west", "north", "south", "side",
           "even", "together", "again", "up", "down", "forth", "thence"}
# An intention, a command, a wish or a condition is not a journey made.
NOT_DONE = {"will", "shall", "would", "should", "may", "might", "let", "purposed", "minded", "intending",
            "thinking", "if", "whensoever", "lest", "must", "get", "arise", "go", "not", "neither", "nor",
            "sought", "desired", "forbidden", "suffered"}
CLAUSE_END = re.compile(r"[.;:?!]")
# Reported speech opens after "said," (the KJV has no quotation marks): a journey told in it ("And
# Jesus answering said, A certain man went down from Jerusalem to Jericho") is not the speaker's.
SPEECH_OPENS = re.compile(r"\b(?:said|saith|saying)\s*,")
# A relative clause describes someone else ("Sihon … which dwelt at Heshbon").
RELATIVE = {"which", "who", "that", "whom"}
# Who moves in a verse of an event that does not name the person: the party they travel with.
PARTY = {"he", "they", "we", "us"}
HYPHEN = re.compile(r"(?<=[A-Za-z])-(?=[A-Za-z])")
WINDOW = 9  # words before the name that can hold the verb


def words(text):
    """(word, start, end) for each word of the text."""
    return [(m.group(0), m.start(), m.end()) for m in re.finditer(r"[A-Za-z’']+", text)]


def name_positions(text, names):
    """The start offsets of every whole-word, case-sensitive occurrence of any of the names."""
    found = set()
    for name in names:
        if not name:
            continue
        for m in re.finditer(r"(?<![A-Za-z])" + re.escape(name) + r"(?![A-Za-z])", text):
            found.add(m.start())
    return sorted(found)


def moved_to(text, position):
    """Whether the name starting at `position` follows a verb of movement or stay and a preposition,
    within its clause, and the clause is not an intention."""
    before = text[:position]
    # "did not a woman cast a millstone upon him, that he died in Thebez?": a question tells no journey.
    after = re.search(r"[.;:?!]", text[position:])
    if after and after.group(0) == "?":
        return False
    ends = list(CLAUSE_END.finditer(before))
    clause = before[ends[-1].end():] if ends else before
    tokens = [w.lower() for w, _, _ in words(clause)]
    if not tokens:
        return False
    # Walk back over fillers to the preposition that governs the name.
    i = len(tokens) - 1
    while i >= 0 and tokens[i] in FILLERS and tokens[i] not in PREPOSITIONS - {"of", "against"}:
        i -= 1
    if i < 0 or tokens[i] not in PREPOSITIONS or tokens[i] == "of":
        return False
    window = tokens[max(0, i - WINDOW):i]
    verbs = [k for k, t in enumerate(window) if t in MOVE_VERBS]
    if not verbs or (verbs[0] > 0 and window[verbs[0] - 1] in RELATIVE):
        return False
    # "to go into …", "went to recover his border at …": a purpose, not an arrival.
    original = [w for w, _, _ in words(clause)][max(0, i - WINDOW):i]
    for k in range(verbs[0], len(window) - 1):
        if window[k] == "to" and window[k + 1] not in FILLERS and not original[k + 1][:1].isupper():
            return False
    return not any(t in NOT_DONE for t in tokens[max(0, i - WINDOW - 3):i])


def plain_name(text):
    """Names compared without the KJV's hyphens: "Beer-sheba" is Theographic's "Beersheba"."""
    return HYPHEN.sub("", text)


def moved_by(text, position, person_names, named):
    """Whether the movement before `position` is the person's: the name comes before the place, or
    the party moves ("they departed unto Seleucia", "when we came to Rome")."""
    before = text[:position]
    ends = list(CLAUSE_END.finditer(before)) + list(SPEECH_OPENS.finditer(before))
    start = max((end.end() for end in ends), default=0)
    clause = before[start:]
    # "the children of Israel", "the God of Abraham", "king David's mule": the name is not the one
    # moving; nor is a name in another clause of the verse.
    for p in name_positions(clause, person_names) if named else ():
        tail = clause[p:]
        if not re.search(r"\bof\s*$", clause[:p]) and not re.match(r"\w+[’']s\b", tail):
            return True
    # In a verse that names the person, "he" and "they" are as likely others they meet.
    party = PARTY - {"he", "they"} if named else PARTY
    return any(w.lower() in party for w, _, _ in words(clause))


def person_stops(person_verses, event_verses, been_here, place_names, places_of_verse, place_kind, plain,
                 person_names=(), alive=lambda verse: True):
    """The ordered stops of one person as [(place_id, verse_id)].

    person_verses: the verses naming the person; event_verses: the verses of the events they take part
    in; been_here: the place ids whose record lists the person; place_names: place id -> names to look
    for in the text; places_of_verse: verse id -> place ids named there; place_kind: place id -> kind
    (places absent from it cannot be drawn); plain: verse id -> plain text."""
    own = set(person_verses)
    verses = sorted(own | set(event_verses))
    person_names = [plain_name(n) for n in person_names]
    moves = []  # (verse, position, place)
    first_named = {}
    for verse in verses:
        # An event's verse that does not name the person speaks of them only just after one that does
        # (the census takers of 2 Samuel 24 travel without David).
        if verse not in own and not any(verse + step in own for step in (-2, -1, 1, 2)):
            continue
        # "Israel" goes on travelling long after Jacob's death: a nation, not the man.
        if not alive(verse):
            continue
        text = plain_name(plain(verse))
        for place in places_of_verse.get(verse, ()):
            kind = place_kind.get(place)
            if kind is None or kind in ("region", "people group"):
                continue
            positions = name_positions(text, [plain_name(n) for n in place_names.get(place, ())])
            if not positions:
                continue
            if verse in own:
                first_named.setdefault(place, (verse, positions[0]))
            for position in positions:
                if moved_to(text, position) and moved_by(text, position, person_names, verse in own):
                    moves.append((verse, position, place))
                    break
    reached = {}
    for verse, position, place in sorted(moves):
        reached.setdefault(place, (verse, position))
    # The data's own record adds the places it says the person was at, at their first mention.
    for place in been_here:
        if place not in reached and place in first_named:
            reached[place] = first_named[place]
    ordered = sorted(reached.items(), key=lambda item: (item[1], item[0]))
    return [(place, verse) for place, (verse, _position) in ordered]
