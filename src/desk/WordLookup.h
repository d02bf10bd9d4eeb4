#pragma once
#include "desk/ResearchExcerpt.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace corpus {
class StrongsStore;
struct TaggedWord;
}  // namespace corpus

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
std::optional<QString> strongsFor(const corpus::StrongsStore* store, const QString& word,
                                  std::int64_t verseID);

// Where the words tagged with `number` stand in the verse's text. The tagged words are found in
// the text in their order, each after the one before, whole words only, so that "And" in "Abel"
// and a word the text spells otherwise do not put the marks out of step; a tagged word the text
// does not hold is passed over. A phrase tagged once gives one range per word.
QList<TextRange> rangesOf(const QString& text, const QList<corpus::TaggedWord>& words, const QString& number);

}  // namespace WordLookup
}  // namespace desk
