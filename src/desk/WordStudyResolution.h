#pragma once
#include "corpus/StrongsTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace corpus {
class StrongsStore;
}

namespace desk {

// Which original-language words stand behind an English word the reader clicked in a verse: their
// lexicon entries with their counts over the whole text, and the words of the verse that
// translate them.
struct WordStudyResolution {
    struct ResolvedEntry {
        corpus::StrongsEntry entry;
        std::int64_t count = 0;  // occurrences in the whole text; 0 when they cannot be counted
        bool operator==(const ResolvedEntry&) const = default;
    };

    QString clickedWord;                   // as clicked
    QList<ResolvedEntry> entries;          // one per distinct number, in order of first tagging
    std::optional<QString> phraseDisplay;  // the sharing words joined, when there are two or more
    QStringList highlightWords;            // their distinct spellings

    bool operator==(const WordStudyResolution&) const = default;

    // Never fails: a store that cannot answer gives fewer results, never an error.
    static WordStudyResolution resolve(const QString& clickedWord, std::int64_t verseID,
                                       const corpus::StrongsStore& strongs);
    // The clicked word as the tagging is compared with it: lower-cased, Unicode punctuation
    // trimmed at both ends, then ’ read as '.
    static QString target(const QString& clickedWord);
};

}  // namespace desk
