#pragma once
#include <QStringList>
#include "corpus/ApparatusTypes.h"
#include "corpus/SQLiteDB.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace corpus {

// Read-only store over the apparatus database: profiles, topical threads, cross-references,
// glosses with Webster articles, people, places and chapter years. Chapter-scoped operations take
// the closed range of the chapter's verse identifiers (verse 0 to 999); nothing is cached.
class ApparatusStore {
public:
    explicit ApparatusStore(const QString& path);  // throws SQLiteError

    // Whether `profiles` reads each profile's whole verse list: the drawer shows none of it, and on a
    // chapter of well-known names that list is most of the work (John 3: 11,700 verses).
    enum class ProfileVerses { included, omitted };
    // Profiles named in the chapter, by ascending id; ids without a profile row are skipped.
    QList<ApparatusProfile> profiles(std::int64_t book, std::int64_t chapter,
                                     ProfileVerses verses = ProfileVerses::included) const;
    std::optional<ApparatusProfile> profile(const QString& id) const;

    // Each topic once, at its first tagged verse of the chapter.
    QList<TopicTag> topicTags(std::int64_t book, std::int64_t chapter) const;
    // One summary per topic, by name ignoring letter case.
    QList<TopicSummary> allTopics() const;
    // The ids of the reference works the topic outlines come from ("nave", …), in id order.
    QStringList topicSources() const;
    QList<std::int64_t> topicVerses(const QString& topicID) const;
    // "torrey" sections first, then the others, each group by `ord`.
    QList<TopicSection> topicSections(const QString& topicID) const;

    // Most votes first.
    QList<CrossReference> crossReferences(std::int64_t verseID, std::int64_t limit) const;
    QList<GlossEntry> glosses(std::int64_t book, std::int64_t chapter) const;

    std::optional<Person> person(std::int64_t id) const;
    // A prefix match on the name ("%" removed from the query, "_" keeps its LIKE meaning).
    QList<Person> searchPeople(const QString& query, std::int64_t limit) const;
    QList<Person> people(std::int64_t book, std::int64_t chapter) const;
    QList<std::int64_t> personVerses(std::int64_t personID, std::int64_t limit) const;
    // How many verses mention the person or the place, whatever a list of them is cut to.
    std::int64_t personVerseCount(std::int64_t personID) const;
    std::int64_t placeVerseCount(std::int64_t placeID) const;

    std::optional<Place> place(std::int64_t id) const;
    QList<Place> searchPlaces(const QString& query, std::int64_t limit) const;
    QList<Place> places(std::int64_t book, std::int64_t chapter) const;
    QList<std::int64_t> placeVerses(std::int64_t placeID, std::int64_t limit) const;

    // (chapter, year) by chapter; chapters without a year are missing.
    QList<ChapterYear> chapterYears(std::int64_t book) const;

    const std::shared_ptr<SQLiteDB>& db() const { return db_; }

private:
    std::shared_ptr<SQLiteDB> db_;
};

}  // namespace corpus
