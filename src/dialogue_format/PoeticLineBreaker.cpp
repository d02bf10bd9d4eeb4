#include "dialogue_format/PoeticLineBreaker.h"

#include <QTextBoundaryFinder>

namespace dialogue_format::PoeticLineBreaker {

const QSet<std::int64_t>& poeticBooks() {
    static const QSet<std::int64_t> books{19, 20, 22, 25};
    return books;
}

namespace {

// Space separators (Zs) and tabs; line breaks are part of the text and stay.
bool isTrimmed(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmed(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmed(s.at(begin))) ++begin;
    while (end > begin && isTrimmed(s.at(end - 1))) --end;
    return s.mid(begin, end - begin);
}

}  // namespace

QList<PoeticLine> lines(const QString& verseText) {
    QStringList segments;
    QString current;
    // Whole user-perceived characters: a colon carrying a combining mark is not a bare colon.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, verseText);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; start = end, end = graphemes.toNextBoundary()) {
        const QStringView cluster = QStringView(verseText).mid(start, end - start);
        current += cluster;
        if (cluster == u":" || cluster == u";") {
            segments.append(trimmed(current));
            current.clear();
        }
    }
    const QString tail = trimmed(current);
    if (!tail.isEmpty()) segments.append(tail);

    QList<PoeticLine> result;
    result.reserve(segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i) result.append(PoeticLine{segments.at(i), i == 0 ? 0 : 1});
    return result;
}

}  // namespace dialogue_format::PoeticLineBreaker
