/*
 * Turns one stored search into a list of sections ready to draw. setSearch() keeps the results,
 * scope, emphasis, size and cite helper as members; build() then calls a builder for each kind of
 * result the scope lets through and drops those that return nothing. The rows and buttons hold
 * closures that emit this object's signals when run. The closures own copies of the data they need
 * and a guarded pointer to this object, so they stay valid after a later setSearch(). Since the
 * builders read the members as they stand, setSearch() has to come before build().
 */
#include "desk/ResearchSections.h"

#include "corpus/DictionaryStore.h"
#include "desk/PeopleModel.h"
#include "desk/ResearchExcerpt.h"
#include "desk/VerseCountText.h"

namespace desk {
namespace {

// Puts the count after a middle dot: "Topics" and "12" give "Topics · 12".
QString titled(const QString& name, const QString& count) { return name + QStringLiteral(" · ") + count; }

}  // namespace

ResearchSections::ResearchSections(QObject* parent) : QObject(parent) {}

// Replaces the whole input in one go and emits nothing, so the caller has to run build() again to
// get sections for the new search. The parameters come by value and the large ones are moved into
// place, which lets a caller give up its lists without a copy.
void ResearchSections::setSearch(desk::ResearchResults results, ResearchScope scope, QStringList emphasis,
                                 double size, desk::ResearchCite cite) {
    results_ = std::move(results);
    scope_ = scope;
    emphasis_ = std::move(emphasis);
    size_ = size;
    cite_ = std::move(cite);
}

// The scope all lets each section through; a narrower scope lets through just the section equal to
// it.
bool ResearchSections::isSectionVisible(ResearchScope section) const {
    return scope_ == ResearchScope::all || scope_ == section;
}

// The order of the calls is the order of the sections in the list. Thread sections belong to the
// scripture scope, yet they do not depend on scriptureSection(): a search with no direct verses
// can still show its threads.
QList<ResearchSections::Section> ResearchSections::build() const {
    QList<Section> out;
    // Skips a builder's nullopt, so a kind without hits leaves no bare heading behind.
    auto add = [&](std::optional<Section> section) {
        if (section) out.append(std::move(*section));
    };
    if (isSectionVisible(ResearchScope::scripture)) {
        add(scriptureSection());
        for (const desk::ThreadVerses& thread : results_.threads) out.append(threadSection(thread));
    }
    if (isSectionVisible(ResearchScope::commentary)) add(commentarySection());
    if (isSectionVisible(ResearchScope::dictionaries)) add(dictionarySection());
    if (isSectionVisible(ResearchScope::lexicon)) add(lexiconSection());
    if (isSectionVisible(ResearchScope::people)) add(peopleSection());
    if (isSectionVisible(ResearchScope::topics)) add(topicsSection());
    if (isSectionVisible(ResearchScope::library)) add(librarySection());
    if (isSectionVisible(ResearchScope::notes)) add(notesSection());
    return out;
}

// A button exists just where rowsToShow() has cut the list: with preview at 6, a count of 6 gives
// none and a count of 7 gives one. Under a narrower scope the list is already whole. The count
// serves for this test alone; the number in the label comes from countLabel().
std::optional<ResearchSections::Button> ResearchSections::showAllButton(ResearchScope section,
                                                                        qsizetype count) const {
    if (scope_ != ResearchScope::all || count <= preview) return std::nullopt;
    // The QPointer turns null when this object is destroyed, so a button run after that does
    // nothing. The action leaves scope_ alone: the new scope takes effect here when setSearch() is
    // called with it.
    return Button{QStringLiteral("Show all ") + countLabel(section, results_), [self = self(), section] {
                      if (self) emit self->scopeChosen(section);
                  }};
}

// Under the scope all, a thread of 9 verses reads "Show all 9, or follow the whole thread". With 6
// or fewer, or under the scripture scope, no verse is held back and the short text is used.
// threadSection() repeats this condition to choose the button's action, so the two must change
// together.
QString ResearchSections::threadFooter(const desk::ThreadVerses& thread) const {
    if (scope_ == ResearchScope::all && thread.verses.size() > preview)
        return QStringLiteral("Show all %1, or follow the whole thread").arg(thread.verses.size());
    return QStringLiteral("Follow the whole thread");
}

// The years are joined as a group of their own before the birthplace is added, so a single known
// year gets no stray dash and a person without years gets no leading dot. Returning nullopt
// instead of an empty string leaves the row's passage unset.
std::optional<QString> ResearchSections::personSubtitle(const corpus::Person& person) {
    QStringList parts;
    QStringList years;
    if (!person.birthYear.isEmpty()) years.append(person.birthYear);
    if (!person.deathYear.isEmpty()) years.append(person.deathYear);
    if (!years.isEmpty()) parts.append(years.join(QStringLiteral(" – ")));
    if (!person.birthPlace.isEmpty()) parts.append(QStringLiteral("born ") + person.birthPlace);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// Shared by the scripture and thread sections, so a verse looks and acts the same in both. The
// spec's fields are set by name here; the other builders fill it by position, where the values
// must follow the order of its members.
ResearchSections::Row ResearchSections::verseRow(const corpus::Verse& verse) const {
    Row row;
    row.spec.source = cite_.verseLabel(verse.book, verse.chapter, verse.verse);
    row.spec.passage = verse.text;
    row.spec.size = size_;
    row.spec.emphasis = emphasis_;
    row.spec.open = [self = self(), id = verse.id] {
        if (self) emit self->openVerse(id);
    };
    // The cite helper and the verse are copied into the closure. The callout is composed when it
    // is asked for, from the search this row was built from, even if setSearch() has run since.
    row.citeBlock = [cite = cite_, verse] { return cite.citeVerseBlock(verse); };
    // The other builders leave this unset, which is what marks a row as a verse row.
    row.compareVerse = verse.id;
    return row;
}

std::optional<ResearchSections::Section> ResearchSections::scriptureSection() const {
    if (results_.verses.isEmpty()) return std::nullopt;
    // The values follow the order of the members of Section: name, title, rows, button. The rows
    // start empty and are filled below. The title's count comes from countLabel() and not from
    // those rows, which stop at six under the scope all.
    Section section{QStringLiteral("scripture"),
                    titled(QStringLiteral("Scripture"), countLabel(ResearchScope::scripture, results_)),
                    {},
                    showAllButton(ResearchScope::scripture, results_.verses.size())};
    for (const corpus::Verse& verse : rowsToShow(results_.verses)) section.rows.append(verseRow(verse));
    return section;
}

// Returns a plain Section where the other builders return an optional: a thread always has a
// footer to show, so it is never dropped.
ResearchSections::Section ResearchSections::threadSection(const desk::ThreadVerses& thread) const {
    Section section{
        QStringLiteral("thread"),
        QStringLiteral("Scripture via the %1 thread · %2").arg(thread.topic.name).arg(thread.verses.size()),
        {},
        {}};
    for (const corpus::Verse& verse : rowsToShow(thread.verses)) section.rows.append(verseRow(verse));
    // With 9 verses under the scope all, six are shown and the button widens the scope to
    // scripture, where rowsToShow() returns the full list. Otherwise nothing is left to unfold and
    // the button opens the topic. The choice is captured at build time, so the action stays
    // matched to the label made beside it.
    const bool widens = scope_ == ResearchScope::all && thread.verses.size() > preview;
    section.button = Button{threadFooter(thread), [self = self(), widens, id = thread.topic.id] {
                                if (!self) return;
                                if (widens)
                                    emit self->scopeChosen(ResearchScope::scripture);
                                else
                                    emit self->openTopic(id);
                            }};
    return section;
}

// There are three outcomes: the notice when there is no index, no section when the index gave no
// hits, and rows otherwise. The index test has to come first, because testing for an empty list
// first would drop the notice whenever that list is empty too.
std::optional<ResearchSections::Section> ResearchSections::commentarySection() const {
    // The last value sets indexingNotice. The title carries no count and there is no button.
    if (!results_.commentaryIndexed)
        return Section{QStringLiteral("commentary"), QStringLiteral("Commentary"), {}, {}, true};
    if (results_.commentary.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("commentary"),
                    titled(QStringLiteral("Commentary"), countLabel(ResearchScope::commentary, results_)),
                    {},
                    showAllButton(ResearchScope::commentary, results_.commentary.size())};
    for (const corpus::CommentaryHit& hit : rowsToShow(results_.commentary)) {
        Row row;
        // The nullopt in second place is where dictionary and lexicon rows put their headword or
        // lemma; a commentary row has none.
        row.spec = {cite_.commentaryTitle(hit),
                    std::nullopt,
                    desk::ResearchExcerpt::plainSnippet(hit.excerpt),
                    size_,
                    emphasis_,
                    [self = self(), hit] {
                        if (self) emit self->openCommentary(hit);
                    },
                    std::nullopt};
        row.citeBlock = [cite = cite_, hit] { return cite.citeCommentaryBlock(hit); };
        section.rows.append(std::move(row));
    }
    return section;
}

std::optional<ResearchSections::Section> ResearchSections::dictionarySection() const {
    if (results_.dictionary.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("dictionaries"),
                    titled(QStringLiteral("Dictionaries"), countLabel(ResearchScope::dictionaries, results_)),
                    {},
                    showAllButton(ResearchScope::dictionaries, results_.dictionary.size())};
    for (const corpus::DictionaryEntry& entry : rowsToShow(results_.dictionary)) {
        Row row;
        // The cite helper may have no dictionary store; the row then shows the general word
        // "Dictionary" instead of the source's name.
        const QString name =
            cite_.dictionary ? cite_.dictionary->sourceName(entry.source) : QStringLiteral("Dictionary");
        row.spec = {name,
                    entry.headword,
                    desk::ResearchExcerpt::plainSnippet(entry.body),
                    size_,
                    emphasis_,
                    [self = self(), entry] {
                        if (self) emit self->openDictionaryEntry(entry);
                    },
                    std::nullopt};
        row.citeBlock = [cite = cite_, entry] { return cite.citeDictionaryBlock(entry); };
        section.rows.append(std::move(row));
    }
    return section;
}

std::optional<ResearchSections::Section> ResearchSections::lexiconSection() const {
    if (results_.lexicon.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("lexicon"),
                    titled(QStringLiteral("Lexicon"), countLabel(ResearchScope::lexicon, results_)),
                    {},
                    showAllButton(ResearchScope::lexicon, results_.lexicon.size())};
    for (const corpus::StrongsEntry& entry : rowsToShow(results_.lexicon)) {
        Row row;
        // The definition goes in as it stands, while commentary, dictionary and library text
        // passes through plainSnippet() first.
        row.spec = {entry.id + QStringLiteral(" · ") + entry.translit,
                    entry.lemma,
                    entry.definition,
                    size_,
                    emphasis_,
                    [self = self(), entry] {
                        if (self) emit self->openLexiconEntry(entry);
                    },
                    std::nullopt};
        // citeLexiconBlock() is static, so this closure needs the entry alone and no copy of the
        // cite helper.
        row.citeBlock = [entry] { return desk::ResearchCite::citeLexiconBlock(entry); };
        section.rows.append(std::move(row));
    }
    return section;
}

// People and places share one section, which shows if either list has entries. Both are listed in
// full under the scope all too, so there is no Show-all button. The title adds the two counts: 3
// people and 2 places give "People & Places · 5".
std::optional<ResearchSections::Section> ResearchSections::peopleSection() const {
    if (results_.people.isEmpty() && results_.places.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("people"),
                    titled(QStringLiteral("People & Places"),
                           QString::number(results_.people.size() + results_.places.size())),
                    {},
                    {}};
    for (const corpus::Person& person : results_.people) {
        Row row;
        // The empty braces leave out the emphasis, so the search words are not marked in these
        // rows. No citeBlock is set either, which makes them rows that cannot be cited.
        row.spec = {QStringLiteral("Person"),
                    PeopleModel::fullName(person),
                    personSubtitle(person),
                    size_,
                    {},
                    [self = self(), person] {
                        if (self) emit self->openPerson(person);
                    },
                    std::nullopt};
        section.rows.append(std::move(row));
    }
    for (const corpus::Place& place : results_.places) {
        Row row;
        std::optional<QString> passage;
        // A place without a latitude keeps its passage unset and shows its name alone.
        if (place.lat) passage = QStringLiteral("On the atlas");
        row.spec = {QStringLiteral("Place"),
                    place.name,
                    passage,
                    size_,
                    {},
                    [self = self(), place] {
                        if (self) emit self->openPlace(place);
                    },
                    std::nullopt};
        section.rows.append(std::move(row));
    }
    return section;
}

// Listed in full like people and places, hence no button. A topic row emits the same openTopic
// signal as a thread's footer, so both lead to one handler.
std::optional<ResearchSections::Section> ResearchSections::topicsSection() const {
    if (results_.topics.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("topics"),
                    titled(QStringLiteral("Topics"), QString::number(results_.topics.size())),
                    {},
                    {}};
    for (const corpus::TopicSummary& topic : results_.topics) {
        Row row;
        row.spec = {QStringLiteral("Topical thread"),
                    topic.name,
                    verseCountText(topic.size),
                    size_,
                    {},
                    [self = self(), id = topic.id] {
                        if (self) emit self->openTopic(id);
                    },
                    std::nullopt};
        section.rows.append(std::move(row));
    }
    return section;
}

std::optional<ResearchSections::Section> ResearchSections::librarySection() const {
    if (results_.library.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("library"),
                    titled(QStringLiteral("Library"), countLabel(ResearchScope::library, results_)),
                    {},
                    showAllButton(ResearchScope::library, results_.library.size())};
    // Opening and citing each capture their own copy of the hit, so either still works after
    // results_ has been replaced.
    for (const corpus::LibrarySection& hit : rowsToShow(results_.library)) {
        Row row;
        row.spec = {cite_.workTitle(hit.work),
                    desk::ResearchCite::librarySectionTitle(hit),
                    desk::ResearchExcerpt::plainSnippet(hit.text),
                    size_,
                    emphasis_,
                    [self = self(), hit] {
                        if (self) emit self->openLibrarySection(hit);
                    },
                    std::nullopt};
        row.citeBlock = [cite = cite_, hit] { return cite.citeLibraryBlock(hit); };
        section.rows.append(std::move(row));
    }
    return section;
}

// The title counts the list directly, while the button's label takes its number from countLabel().
std::optional<ResearchSections::Section> ResearchSections::notesSection() const {
    if (results_.notes.isEmpty()) return std::nullopt;
    Section section{QStringLiteral("notes"),
                    titled(QStringLiteral("Your Notes"), QString::number(results_.notes.size())),
                    {},
                    showAllButton(ResearchScope::notes, results_.notes.size())};
    for (const desk::NoteHitLite& note : rowsToShow(results_.notes)) {
        Row row;
        // The relative path is both the source line the reader sees and the key that openNote
        // sends. Notes get no citeBlock, so they cannot be cited.
        row.spec = {note.relPath,
                    note.title,
                    note.excerpt,
                    size_,
                    emphasis_,
                    [self = self(), path = note.relPath] {
                        if (self) emit self->openNote(path);
                    },
                    std::nullopt};
        section.rows.append(std::move(row));
    }
    return section;
}

}  // namespace desk
