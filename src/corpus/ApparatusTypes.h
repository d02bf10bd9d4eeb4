#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace corpus {

// A character or entity profile with every verse it appears in across the Bible.
struct ApparatusProfile {
    QString id;
    QString name;
    QString kind;
    std::optional<QString> definitionSource;  // absent when NULL or empty
    std::optional<QString> definition;        // absent when NULL or empty
    QList<std::int64_t> verseIDs;             // ascending, no repeats
    bool operator==(const ApparatusProfile&) const = default;
};

// A topical thread tagged at one verse.
struct TopicTag {
    std::int64_t verseID = 0;
    QString topicID;
    QString name;
    std::int64_t size = 0;
    QString links;
    bool operator==(const TopicTag&) const = default;
};

// One topic of the whole index; `size` is the largest stored for it.
struct TopicSummary {
    QString id;
    QString name;
    std::int64_t size = 0;
    bool operator==(const TopicSummary&) const = default;
};

// One reference work's outline section of a topic.
struct TopicSection {
    QString source;
    QString label;
    QList<std::int64_t> verseIDs;  // as stored
    bool operator==(const TopicSection&) const = default;
};

// An archaic word glossed at a verse, with its Webster article (empty when there is none).
struct GlossEntry {
    std::int64_t verseID = 0;
    QString word;
    QString definition;
    QString source;
    QString webster;
    bool operator==(const GlossEntry&) const = default;
};

// A person of the apparatus; years are text as stored.
struct Person {
    std::int64_t id = 0;
    QString name;
    QString surname;
    QString gender;
    QString birthYear;
    QString deathYear;
    QString birthPlace;
    QString deathPlace;
    bool operator==(const Person&) const = default;
};

// A place of the apparatus; coordinates in degrees, absent when not stored.
struct Place {
    std::int64_t id = 0;
    QString name;
    std::optional<double> lat;
    std::optional<double> lon;
    bool operator==(const Place&) const = default;
};

// A cross-reference from a verse: the verse referred to and its votes.
using CrossReference = std::pair<std::int64_t, std::int64_t>;
// The year of one chapter: (chapter, year).
using ChapterYear = std::pair<std::int64_t, std::int64_t>;

}  // namespace corpus
