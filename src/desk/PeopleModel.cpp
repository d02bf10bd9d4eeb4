/*
 * Holds what a tab on people, places and chapter dates shows: a list found by query, one selected
 * person or place with its verses, and the study note and atlas actions for it. A change of mode
 * or query refills the current mode's list and then emits changed(). Selecting a person drops the
 * selected place and the reverse, and both kinds write the same verse list and total, which the
 * verse rows and a new study note read. Timeline rows are not kept but worked out from the
 * reader's current book when asked for.
 */
#include "desk/PeopleModel.h"

#include "VaultKit/NoteScaffold.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultModel.h"
#include "corpus/ApparatusStore.h"
#include "corpus/Canon.h"
#include "corpus/GeoStore.h"
#include "corpus/VerseRef.h"
#include "desk/DeskThreads.h"
#include "desk/LayoutController.h"
#include "desk/PeoplePosition.h"
#include "desk/ReaderModel.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"

#include <algorithm>
#include <cmath>

namespace desk {

QString PeopleModel::rawValue(Mode mode) {
    switch (mode) {
        case Mode::people:
            return QStringLiteral("People");
        case Mode::places:
            return QStringLiteral("Places");
        case Mode::timeline:
            return QStringLiteral("Timeline");
    }
    return {};
}

const QList<PeopleModel::Mode>& PeopleModel::allModes() {
    static const QList<Mode> modes{Mode::people, Mode::places, Mode::timeline};
    return modes;
}

PeopleModel::PeopleModel(desk::LayoutController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {}

corpus::ApparatusStore* PeopleModel::apparatus() const { return controller_.stores().apparatus(); }

void PeopleModel::setMode(Mode mode) {
    // An unchanged mode runs no query and emits nothing. A real change has to search, because
    // fill() loads only the list of the current mode.
    if (mode == mode_) return;
    mode_ = mode;
    search();
}

void PeopleModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    search();
}

// Brings back a stored selection and makes sure its row is in the list. With no position it is a
// plain search; a position that does not parse leaves the model untouched.
void PeopleModel::restoreSelection(const std::optional<QString>& position) {
    if (!position) {
        search();
        return;
    }
    const std::optional<PeoplePosition> parsed = PeoplePosition::parse(*position);
    if (!parsed) return;
    corpus::ApparatusStore* store = apparatus();
    if (!store) return;
    if (parsed->isPerson()) {
        // An id the store does not find leaves mode and selection as they were, and the list is
        // still filled below.
        if (auto person = desk::orNothing("people tab query", [&] { return store->person(parsed->id); })) {
            // Set directly rather than through setMode(), which would run a search for the old
            // query before the selection is in place.
            mode_ = Mode::people;
            selectPerson(*person);
        }
    } else if (parsed->isPlace()) {
        if (auto place = desk::orNothing("people tab query", [&] { return store->place(parsed->id); })) {
            mode_ = Mode::places;
            selectPlace(*place);
        }
    }
    // Must come before selectionListed(), which looks through the list loaded here.
    fill();
    // Opened from elsewhere, the selection is found in its list: the list of another query (the
    // empty one holds only the first names of the alphabet) is the list of its name instead.
    if (!selectionListed()) {
        if (selectedPerson_ && mode_ == Mode::people) query_ = selectedPerson_->name;
        if (selectedPlace_ && mode_ == Mode::places) query_ = selectedPlace_->name;
        fill();
    }
    emit changed();
}

// Whether the selected record has a row in the current list, compared by id because several
// records can share a name. True also when there is nothing to look for: no selection, the
// timeline, or a selection of the other kind. restoreSelection() then leaves the query alone.
bool PeopleModel::selectionListed() const {
    if (mode_ == Mode::people && selectedPerson_)
        return std::any_of(people_.cbegin(), people_.cend(),
                           [&](const corpus::Person& p) { return p.id == selectedPerson_->id; });
    if (mode_ == Mode::places && selectedPlace_)
        return std::any_of(places_.cbegin(), places_.cend(),
                           [&](const corpus::Place& p) { return p.id == selectedPlace_->id; });
    return true;
}

void PeopleModel::search() {
    fill();
    emit changed();
}

// Loads the list for the current mode without emitting, so restoreSelection() can run it twice and
// callers signal when they are done. Without a store the previous list stays.
void PeopleModel::fill() {
    corpus::ApparatusStore* store = apparatus();
    if (!store) return;
    switch (mode_) {
        case Mode::people:
            people_ =
                desk::orNothing("people tab query", [&] { return store->searchPeople(query_, listLimit); });
            // Has to follow the load: the notes that tell namesakes apart depend on which rows are
            // in the list together.
            distinguish();
            break;
        case Mode::places:
            places_ =
                desk::orNothing("people tab query", [&] { return store->searchPlaces(query_, listLimit); });
            distinguishPlaces();
            break;
        case Mode::timeline:
            break;
    }
}

void PeopleModel::selectPerson(const corpus::Person& person) {
    selectedPerson_ = person;
    // At most one of the two selections is set; studyNote() and the atlas actions rely on this to
    // know what they act on.
    selectedPlace_.reset();
    corpus::ApparatusStore* store = apparatus();
    // Loads at most verseLimit verses; the full number is asked for separately so that the rest
    // can be announced as a count.
    verses_ = store ? desk::orNothing("people tab query",
                                      [&] { return store->personVerses(person.id, verseLimit); })
                    : QList<std::int64_t>{};
    verseTotal_ =
        store ? desk::orNothing("people tab query", [&] { return store->personVerseCount(person.id); }) : 0;
    // Keeps the total from falling below the verses already loaded, for instance when the count
    // query yields 0 but the verse query succeeded. moreVersesText() subtracts from this total.
    verseTotal_ = std::max<std::int64_t>(verseTotal_, verses_.size());
    emit changed();
}

void PeopleModel::selectPlace(const corpus::Place& place) {
    selectedPlace_ = place;
    selectedPerson_.reset();
    // Matched once per selection and kept, since the search walks the whole list of atlas places.
    atlasPlaceID_ = findAtlasPlace(place);
    corpus::ApparatusStore* store = apparatus();
    verses_ =
        store ? desk::orNothing("people tab query", [&] { return store->placeVerses(place.id, verseLimit); })
              : QList<std::int64_t>{};
    verseTotal_ =
        store ? desk::orNothing("people tab query", [&] { return store->placeVerseCount(place.id); }) : 0;
    verseTotal_ = std::max<std::int64_t>(verseTotal_, verses_.size());
    emit changed();
}

bool PeopleModel::canTrace() const { return controller_.stores().geo() != nullptr; }

void PeopleModel::traceOnAtlas() {
    if (selectedPerson_) controller_.threads().traceMovements(selectedPerson_->id, selectedPerson_->name);
}

// Describes the note for the current selection, whether or not it exists yet: a set path means it
// can be opened, an empty one that openStudyNote() has to create it. Without a vault the path is
// empty too.
std::optional<PeopleModel::StudyNote> PeopleModel::studyNote() const {
    VaultKit::VaultModel* vault = controller_.vault();
    auto existing = [vault](const QString& folder, const QString& title) -> std::optional<QString> {
        return vault ? vault->existingNotePath(folder, title) : std::nullopt;
    };
    // The title is the name alone: people of one name share a note.
    if (selectedPerson_) {
        const QString folder = QStringLiteral("People");
        return StudyNote{existing(folder, selectedPerson_->name), selectedPerson_->name,
                         QStringLiteral("person"), personBodyLines(*selectedPerson_), folder};
    }
    if (selectedPlace_) {
        const QString folder = QStringLiteral("Places");
        return StudyNote{existing(folder, selectedPlace_->name),
                         selectedPlace_->name,
                         QStringLiteral("place"),
                         {},
                         folder};
    }
    return std::nullopt;
}

// A vault model alone is not enough; it must also have a vault location.
bool PeopleModel::canOpenStudyNote() const {
    return controller_.vault() && controller_.vault()->vaultURL().has_value();
}

// The references come from the verses of the current selection, not from the note passed in, so
// the note has to be the one studyNote() gives for that same selection.
QString PeopleModel::studyNoteText(const StudyNote& note) const {
    const corpus::Canon& canon = controller_.reader().canon();
    QStringList references;
    // mid() stops at the end of a shorter list, so fewer verses than the limit need no check.
    for (std::int64_t id : verses_.mid(0, noteReferenceLimit)) {
        const corpus::VerseRef ref = corpus::VerseRef::decode(id);
        references << VaultKit::NoteScaffold::referenceLabel(canon.name(ref.book), int(ref.chapter),
                                                             int(ref.verse));
    }
    return VaultKit::NoteScaffold::entityNote(note.title, note.key, note.bodyLines, references);
}

void PeopleModel::openStudyNote(const StudyNote& note) {
    // An existing note is opened as it stands; its text is generated only at creation, so the
    // user's edits are kept.
    if (note.existingPath) {
        controller_.opener().openNote(*note.existingPath);
        return;
    }
    VaultKit::VaultModel* vault = controller_.vault();
    if (!vault) return;
    // No path back means nothing was created, and so nothing is opened.
    if (const std::optional<QString> path = vault->createNote(note.folder, note.title, studyNoteText(note)))
        controller_.opener().openNote(*path);
    emit changed();  // the button now opens the note
}

QStringList PeopleModel::personBodyLines(const corpus::Person& person) {
    QStringList lines;
    // Either a year or a place is enough for a line. A person with none of the four facts gets an
    // empty list.
    if (!person.birthYear.isEmpty() || !person.birthPlace.isEmpty())
        lines << VaultKit::trimBlanks(QStringLiteral("Born ") + person.birthYear + u' ' + person.birthPlace);
    if (!person.deathYear.isEmpty() || !person.deathPlace.isEmpty())
        lines << VaultKit::trimBlanks(QStringLiteral("Died ") + person.deathYear + u' ' + person.deathPlace);
    return lines;
}

bool PeopleModel::openVerse(std::int64_t verseID) {
    return controller_.navigator().navigateToVerseID(verseID);
}

void PeopleModel::openChapter(std::int64_t chapter) {
    // The timeline lists chapters of the reader's current book, so the chapter number is taken
    // within that book, at verse 1.
    controller_.navigator().navigate(controller_.reader().bookNum(), chapter, 1, true);
}

QList<corpus::ChapterYear> PeopleModel::timelineYears() const {
    corpus::ApparatusStore* store = apparatus();
    if (!store) return {};
    const std::int64_t book = controller_.reader().bookNum();
    return desk::orNothing("people tab query", [&] { return store->chapterYears(book); });
}

// One row for every chapter from 1 to the last, with no year where none is stored. If chapters 1
// and 3 are dated in a book of 4, the rows are 1 to 4, and 2 and 4 have no year. A book with no
// dates at all gives no rows rather than a list of blanks.
QList<std::pair<std::int64_t, std::optional<std::int64_t>>> PeopleModel::timelineRows() const {
    const QList<corpus::ChapterYear> dated = timelineYears();
    if (dated.isEmpty()) return {};
    QHash<std::int64_t, std::int64_t> years;
    std::int64_t last = 0;
    for (const auto& [chapter, year] : dated) {
        years.insert(chapter, year);
        last = std::max(last, chapter);
    }
    // The larger of the two ends is used, so a dated chapter beyond the navigator's count still
    // gets its row.
    last = std::max(last, controller_.navigator().chapterCount(controller_.reader().bookNum()));
    QList<std::pair<std::int64_t, std::optional<std::int64_t>>> rows;
    for (std::int64_t chapter = 1; chapter <= last; ++chapter)
        rows.append({chapter, years.contains(chapter) ? std::optional(years.value(chapter)) : std::nullopt});
    return rows;
}

std::int64_t PeopleModel::readerChapter() const { return controller_.reader().chapterNum(); }

QString PeopleModel::timelineHeader() const {
    // The chapter dates come from Theographic's events.
    return controller_.reader().currentBook().name + QStringLiteral(" — chapter dating (Theographic)");
}

QString PeopleModel::yearText(std::int64_t year) {
    // Negating the smallest 64-bit value would overflow; no stored year comes near it.
    if (year < 0) return QString::number(-static_cast<unsigned long long>(year)) + QStringLiteral(" BC");
    return QStringLiteral("AD ") + QString::number(year);
}

QString PeopleModel::verseLabel(std::int64_t verseID) const {
    return corpus::VerseRef::decode(verseID).label(controller_.reader().canon());
}

QString PeopleModel::fullName(const corpus::Person& person) {
    // Some names already end with the surname ("Pontius Pilate", surname "Pilate").
    if (person.surname.isEmpty() || person.name == person.surname ||
        person.name.endsWith(u' ' + person.surname))
        return person.name;
    return person.name + u' ' + person.surname;
}

QString PeopleModel::factText(const QString& year, const QString& place) {
    // A place without a year would otherwise stand one space in from its label's column.
    return VaultKit::trimBlanks(year + u' ' + place);
}

// The sign becomes a letter and the number is printed without it: 31.778 and 35.235 start "31.78°
// N", while a latitude of -33.9 reads "33.90° S". Zero counts as north and east. Both coordinates
// are needed, or there is no text.
std::optional<QString> PeopleModel::coordinatesText(const corpus::Place& place) {
    if (!place.lat || !place.lon) return std::nullopt;
    const QString degree = QStringLiteral("\u00B0");
    const QString north = *place.lat < 0 ? QStringLiteral(" S") : QStringLiteral(" N");
    const QString east = *place.lon < 0 ? QStringLiteral(" W") : QStringLiteral(" E");
    return QString::asprintf("%.2f", std::abs(*place.lat)) + degree + north + QStringLiteral(", ") +
           QString::asprintf("%.2f", std::abs(*place.lon)) + degree + east;
}

// Finds the atlas place for an apparatus place by name and position together. A match of name,
// ignoring case, may lie up to half a degree away; any other place must be within a twentieth.
// Without coordinates there is no match, even for an equal name.
std::optional<std::int64_t> PeopleModel::findAtlasPlace(const corpus::Place& place) const {
    const corpus::GeoStore* geo = controller_.stores().geo();
    if (!geo || !place.lat || !place.lon) return std::nullopt;
    const QList<corpus::GeoPlace>& all =
        desk::orNothing("people tab query", [&]() -> QList<corpus::GeoPlace> { return geo->places(); });
    // Degrees, near enough at these latitudes: a tenth is some ten kilometres.
    const auto distance = [&](const corpus::GeoPlace& candidate) {
        return std::hypot(candidate.lat - *place.lat, candidate.lon - *place.lon);
    };
    std::optional<std::int64_t> named, near;
    // The limits double as the best distances so far: each hit lowers its own, so the closest
    // candidate of each kind remains, and the first one on a tie.
    double namedDistance = 0.5, nearDistance = 0.05;
    for (const corpus::GeoPlace& candidate : all) {
        const double d = distance(candidate);
        if (candidate.name.compare(place.name, Qt::CaseInsensitive) == 0 && d < namedDistance) {
            named = candidate.id;
            namedDistance = d;
        } else if (d < nearDistance) {
            near = candidate.id;
            nearDistance = d;
        }
    }
    // The name outweighs closeness: a namesake 0.3 degrees away is taken over a differently named
    // place 0.01 away.
    return named ? named : near;
}

void PeopleModel::showOnAtlas() {
    if (atlasPlaceID_) controller_.threads().showPlaceOnAtlas(*atlasPlaceID_);
}

QList<std::int64_t> PeopleModel::shownVerses() const { return verses_.mid(0, shownVerseRows); }

std::optional<QString> PeopleModel::moreVersesText() const {
    // Counts the rows really on show, which can be fewer than the row limit. With 50 rows shown of
    // 120 verses the text says 70 more.
    const std::int64_t shown = std::min<std::int64_t>(verses_.size(), shownVerseRows);
    if (verseTotal_ <= shown) return std::nullopt;
    return QStringLiteral("…and %1 more").arg(verseTotal_ - shown);
}

// Gives a note to people whose name alone would not identify their row: the birth year if known,
// else the first verse the store returns. It looks only at the loaded list, so the same person may
// carry a note under one query and none under another.
void PeopleModel::distinguish() {
    distinctions_.clear();
    QHash<QString, int> named;
    for (const corpus::Person& person : people_) ++named[person.name];
    // A name that another row's name begins with, as a whole word, reads as that one too.
    const auto prefixOfAnother = [&](const corpus::Person& person) {
        // The added blank demands a whole word: "Simon" is a prefix of "Simon Peter", but "Jo" is
        // not one of "John". It also stops a name from matching itself.
        const QString lead = person.name + u' ';
        return std::any_of(people_.cbegin(), people_.cend(),
                           [&](const corpus::Person& other) { return other.name.startsWith(lead); });
    };
    corpus::ApparatusStore* store = apparatus();
    for (const corpus::Person& person : people_) {
        if (named.value(person.name) < 2 && !prefixOfAnother(person)) continue;
        QString note;
        if (!person.birthYear.isEmpty()) {
            note = QStringLiteral("born ") + person.birthYear;
        } else if (store) {
            const QList<std::int64_t> first =
                desk::orNothing("people tab query", [&] { return store->personVerses(person.id, 1); });
            if (!first.isEmpty()) note = verseLabel(first.first());
        }
        // The note can be empty when neither year nor verse is found; rowTitle() then shows the
        // bare name.
        distinctions_.insert(person.id, note);
    }
}

void PeopleModel::distinguishPlaces() {
    // Cleared before the store is checked, so notes of an earlier list do not outlive it.
    placeDistinctions_.clear();
    QHash<QString, int> named;
    for (const corpus::Place& place : places_) ++named[place.name];
    corpus::ApparatusStore* store = apparatus();
    if (!store) return;
    for (const corpus::Place& place : places_) {
        // Places are told apart only when names are equal; unlike people, a name that begins
        // another one gets no note.
        if (named.value(place.name) < 2) continue;
        const QList<std::int64_t> first =
            desk::orNothing("people tab query", [&] { return store->placeVerses(place.id, 1); });
        if (!first.isEmpty()) placeDistinctions_.insert(place.id, verseLabel(first.first()));
    }
}

QString PeopleModel::placeRowTitle(const corpus::Place& place) const {
    // A place without an entry yields an empty string here, and so its plain name.
    const QString note = placeDistinctions_.value(place.id);
    return note.isEmpty() ? place.name : place.name + QStringLiteral("  ·  ") + note;
}

QString PeopleModel::distinction(const corpus::Person& person) const {
    return distinctions_.value(person.id);
}

QString PeopleModel::rowTitle(const corpus::Person& person) const {
    const QString note = distinction(person);
    return note.isEmpty() ? person.name : person.name + QStringLiteral("  ·  ") + note;
}

}  // namespace desk
