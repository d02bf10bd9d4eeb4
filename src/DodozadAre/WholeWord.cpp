#include "DodozadAre/WholeWord.h"

namespace DodozadAre {

namespace {

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A boundary lies between a word character and a character that is not one (or an end).
bool isBoundary(const QString& text, qsizetype at) {
    const bool before = at > 0 && isWordCharacter(text.at(at - 1));
    const bool after = at < text.size() && isWordCharacter(text.at(at));
    return before != after;
}

}  // namespace

qsizetype wholeWordAt(const QString& text, const QString& word, qsizetype from) {
    if (word.isEmpty()) return -1;
    for (qsizetype at = text.indexOf(word, std::max<qsizetype>(from, 0), Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive))
        if (isBoundary(text, at) && isBoundary(text, at + word.size())) return at;
    return -1;
}

}  // namespace DodozadAre
