/*
 * Trims a typed query, gathers the words its results show in bold and reads it as a scripture
 * reference. The reference reading trims for itself, while the bold terms must be asked for with a
 * query that is trimmed already. Only the parser outlives a call.
 */
#include "app/research/ResearchQueryText.h"

#include "VaultKit/ReferenceParser.h"
#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"

#include <QTextBoundaryFinder>

namespace app {
namespace {

bool fewerThanTwoCharacters(const QString& text) {
    if (text.isEmpty()) return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Counts graphemes rather than code units, so a letter with combining marks is one character,
    // and stops at the second.
    while (finder.toNextBoundary() != -1)
        if (++count >= 2) return false;
    return true;
}

}  // namespace

QString ResearchQueryText::trimmed(const QString& query) {
    qsizetype start = 0, end = query.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(query[start])) ++start;
    while (end > start && blank(query[end - 1])) --end;
    return query.mid(start, end - start);
}

QStringList ResearchQueryText::emphasis(const QString& trimmedQuery) {
    QStringList terms;
    for (const QString& word : corpus::ResearchQuery::keywords(trimmedQuery)) {
        terms.append(word);
        terms += corpus::ResearchQuery::variants(word);
    }
    terms += corpus::ResearchLexicon::highlightTerms(trimmedQuery);
    return terms;
}

std::optional<ResearchQueryText::Jump> ResearchQueryText::referenceJump(
    const QString& query, const std::function<QString(std::int64_t book)>& bookName) {
    const QString text = trimmed(query);
    if (fewerThanTwoCharacters(text)) return std::nullopt;
    static const VaultKit::ReferenceParser parser;
    const auto ref = parser.parse(text, VaultKit::RefKind::prose, {0, text.size()});
    if (!ref) return std::nullopt;
    // A verse id is book * 1,000,000 + chapter * 1000 + verse: 43003016 gives book 43, chapter 3,
    // verse 16.
    const std::int64_t book = ref->start / 1'000'000, chapter = (ref->start / 1000) % 1000,
                       verse = ref->start % 1000;
    QString label = bookName(book) + " " + QString::number(chapter);
    // One verse reads "3:16" and a range "3:16–18"; an end verse of 999 leaves the chapter number
    // alone.
    if (ref->start == ref->end)
        label += ":" + QString::number(verse);
    else if (ref->end % 1000 != 999)
        label += ":" + QString::number(verse) + QStringLiteral("–") + QString::number(ref->end % 1000);
    return Jump{label, ref->start};
}

}  // namespace app
