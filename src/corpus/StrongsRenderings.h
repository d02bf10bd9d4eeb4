#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace corpus {

class StrongsStore;

// What the Strong's tagging of the KJV tells about English words: which entries the KJV renders by a
// word, and which verses hold entries of several kinds. Reads the store's connection on the
// caller's thread, like the store's own operations.
namespace StrongsRenderings {

// An entry and the share of its KJV rendering words that one word's forms make (0 to 1).
struct Rendering {
    QString id;
    double share = 0;
    bool operator==(const Rendering&) const = default;
};

// The entries the KJV renders at least once by one of `forms` (lower-case words; a form of four
// letters or more also begins longer words, as in the word search), each with its share, the
// rendering words weighed as the entries' full-text index weighs them. Throws SQLiteError.
QList<Rendering> entriesRenderedBy(const StrongsStore& store, const QStringList& forms);

// Ascending verse identifiers holding an entry of every group, at most `limit`. Throws SQLiteError.
QList<std::int64_t> versesHoldingAll(const StrongsStore& store, const QList<QStringList>& groups,
                                     std::int64_t limit);

}  // namespace StrongsRenderings
}  // namespace corpus
