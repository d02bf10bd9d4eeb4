#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace corpus {

// One lexicon entry. `id` is the Strong's number as stored ("G25", "H430").
struct StrongsEntry {
    QString id;
    QString lemma;
    QString translit;
    QString pronounce;
    QString definition;
    QString partOfSpeech;
    QString language;
    bool operator==(const StrongsEntry&) const = default;
};

// One English word of a verse with the Strong's numbers tagged on it, as stored.
struct TaggedWord {
    std::int64_t position = 0;
    QString word;
    QStringList strongs;
    bool operator==(const TaggedWord&) const = default;
};

// Word-study coverage of one book.
struct BookCoverage {
    std::int64_t book = 0;
    std::int64_t totalLemmas = 0;
    std::int64_t encountered = 0;
    std::int64_t known = 0;
    bool operator==(const BookCoverage&) const = default;
};

}  // namespace corpus
