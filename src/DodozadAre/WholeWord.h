#pragma once
#include <QString>

namespace DodozadAre {

// Where `word` first stands as a whole word in `text` at or after `from`, ignoring case: the place a
// Unicode-aware "\b<word>\b" pattern would match, with a word character being a letter, a digit or
// the underscore. -1 when nowhere (or when the word is empty). Found by a plain search rather than
// a compiled pattern: a chapter looks up a handful of gloss words once each, and compiling cost far
// more than the search.
qsizetype wholeWordAt(const QString& text, const QString& word, qsizetype from = 0);

}  // namespace DodozadAre
