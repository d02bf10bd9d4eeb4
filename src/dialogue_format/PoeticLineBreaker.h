#pragma once
#include "dialogue_format/Chapter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>

namespace dialogue_format {

// Cuts the verses of the poetic books into lines when a chapter has no typeset file. Pure and
// usable from any thread.
namespace PoeticLineBreaker {

// Psalms, Proverbs, Song of Solomon, Lamentations (19, 20, 22, 25). Job and Ecclesiastes are set
// as prose.
const QSet<std::int64_t>& poeticBooks();

// One verse's lines: cut right after every colon and semicolon (the mark stays on its line), each
// line trimmed of spaces and tabs (line breaks are kept); the first line flush, every later line
// indented once. An empty tail is dropped, so a verse ending in a colon gives no empty line.
QList<PoeticLine> lines(const QString& verseText);

}  // namespace PoeticLineBreaker
}  // namespace dialogue_format
