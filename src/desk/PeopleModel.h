#pragma once
#include "corpus/ApparatusTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace corpus {
class ApparatusStore;
}
namespace desk {
class LayoutController;
}

namespace desk {

// What the people tab shows and does, apart from drawing it: the apparatus's people and places
// found by name, the selected one with the verses that mention it, its study note, the dated
// chapters of the reader's book, and the moves into the reader and onto the atlas. Everything here
// lives as long as the tab's view; only the tab's position ("person:<id>", "place:<id>", written by
// the desk) survives in the layout. Failed apparatus queries read as empty lists.
class PeopleModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { people, places, timeline };
    // "People", "Places", "Timeline": also the picker's titles.
    static QString rawValue(Mode mode);
    static const QList<Mode>& allModes();

    static constexpr std::int64_t listLimit = 60;
    static constexpr std::int64_t verseLimit = 200;
    static constexpr qsizetype shownVerseRows = 80;
    static constexpr qsizetype noteReferenceLimit = 8;

    // What a study-note button passes: the note found in the folder under the title (when there is
    // one), the title, the front-matter key, the body lines and the folder.
    struct StudyNote {
        std::optional<QString> existingPath;
        QString title;
        QString key;
        QStringList bodyLines;
        QString folder;
        bool operator==(const StudyNote&) const = default;
    };

    explicit PeopleModel(desk::LayoutController& controller, QObject* parent = nullptr);

    Mode mode() const { return mode_; }
    // Refills the mode's list; the selection stays.
    void setMode(Mode mode);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    const QList<corpus::Person>& people() const { return people_; }
    const QList<corpus::Place>& places() const { return places_; }
    const std::optional<corpus::Person>& selectedPerson() const { return selectedPerson_; }
    const std::optional<corpus::Place>& selectedPlace() const { return selectedPlace_; }
    const QList<std::int64_t>& verses() const { return verses_; }
    // Every verse that mentions the selection, not only the first `verseLimit` read.
    std::int64_t verseTotal() const { return verseTotal_; }
    // What tells a person of the list apart from others of the same name in it, or from one whose
    // name begins with theirs ("Jesus" of Colossians 4:11 beside "Jesus Christ"): the birth year,
    // else the first verse that mentions them; empty for a name that needs nothing.
    QString distinction(const corpus::Person& person) const;
    // The list row: the name, with its distinction when it has one.
    QString rowTitle(const corpus::Person& person) const;
    // The same for places: a name the list holds more than once (two "Achzib") gets the first verse
    // that mentions the place.
    QString placeRowTitle(const corpus::Place& place) const;

    // Reads the tab's position: a known person or place is selected (and its mode shown) and the
    // list refilled, for the selection's name when the current query's list would not hold it; a
    // position of another form selects nothing and leaves the list as it was.
    void restoreSelection(const std::optional<QString>& position);
    void search();
    void selectPerson(const corpus::Person& person);
    void selectPlace(const corpus::Place& place);

    // Tracing needs the geography store as well as the apparatus.
    bool canTrace() const;
    void traceOnAtlas();

    // The study note of the selection (the person when both could be meant); none without one.
    std::optional<StudyNote> studyNote() const;
    // The study-note buttons need a notes folder.
    bool canOpenStudyNote() const;
    // Opens the existing note, else writes the new one and opens it.
    void openStudyNote(const StudyNote& note);
    // The new note's text: the body lines and the first verses as links.
    QString studyNoteText(const StudyNote& note) const;
    // "Born <year> <place>" and "Died <year> <place>", blanks trimmed at both ends, each only when
    // it has a year or a place.
    static QStringList personBodyLines(const corpus::Person& person);

    // A verse row: a recorded move of the reader when the id names a real chapter; false otherwise.
    bool openVerse(std::int64_t verseID);
    // A timeline row: verse 1 of the chapter of the reader's book, recorded.
    void openChapter(std::int64_t chapter);

    // The dated chapters of the reader's book, in chapter order.
    QList<corpus::ChapterYear> timelineYears() const;
    // Every chapter of the reader's book with its year where the dating gives one (John's events
    // end in chapter 6; its later chapters are listed all the same); empty when no chapter of the
    // book is dated.
    QList<std::pair<std::int64_t, std::optional<std::int64_t>>> timelineRows() const;
    QString timelineHeader() const;
    // The chapter the reader is in, marked on the timeline.
    std::int64_t readerChapter() const;
    // "1000 BC" for −1000, "AD 0", "AD 30".
    static QString yearText(std::int64_t year);

    // "John 3:16" with the reader's book names ("?" for a book it does not know).
    QString verseLabel(std::int64_t verseID) const;
    static QString fullName(const corpus::Person& person);
    // A fact of the grid: the year, a space, the place, blanks trimmed at both ends.
    static QString factText(const QString& year, const QString& place);
    // "31.78° N, 35.23° E" only with both coordinates.
    static std::optional<QString> coordinatesText(const corpus::Place& place);
    // The atlas's place that the selected place is (the same name nearest its coordinates, else
    // the nearest place of the atlas within a few kilometres); none without one.
    std::optional<std::int64_t> atlasPlaceID() const { return atlasPlaceID_; }
    // Shows it on the atlas: centred and chosen on a map tab (one is added when there is none).
    void showOnAtlas();
    // The verse rows shown (the first 80) and the line after them ("…and 120 more") when cut.
    QList<std::int64_t> shownVerses() const;
    std::optional<QString> moreVersesText() const;

signals:
    // After any change of what the view shows.
    void changed();

private:
    corpus::ApparatusStore* apparatus() const;
    // The list of the mode for the query, without announcing it.
    void fill();
    // Whether the list of the mode holds the selection (true without one).
    bool selectionListed() const;
    void distinguish();
    void distinguishPlaces();
    std::optional<std::int64_t> findAtlasPlace(const corpus::Place& place) const;

    desk::LayoutController& controller_;
    Mode mode_ = Mode::people;
    QString query_;
    QList<corpus::Person> people_;
    QList<corpus::Place> places_;
    std::optional<corpus::Person> selectedPerson_;
    std::optional<corpus::Place> selectedPlace_;
    QList<std::int64_t> verses_;
    std::int64_t verseTotal_ = 0;
    QHash<std::int64_t, QString> distinctions_;       // by person id, for the names the list repeats
    QHash<std::int64_t, QString> placeDistinctions_;  // by place id, likewise
    std::optional<std::int64_t> atlasPlaceID_;
};

}  // namespace desk
