#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace corpus {
struct TaggedWord;
}

namespace desk {

class LayoutController;

// The Strong's number behind a word the reader Ctrl-clicked in a verse.
namespace WordLookup {

// The first tagged word (in position order) that is the word, letter case aside, and has a
// number; else the first that begins with it. Its first number, or none. An empty word (a token
// of punctuation only) finds nothing: every word would begin with it.
std::optional<QString> strongsFor(const QList<corpus::TaggedWord>& words, const QString& word);
// The same over the verse's tagged words in the desk's Strong's store; none without the store or
// when its query fails.
std::optional<QString> strongsFor(const LayoutController& controller, const QString& word,
                                  std::int64_t verseID);

}  // namespace WordLookup
}  // namespace desk
