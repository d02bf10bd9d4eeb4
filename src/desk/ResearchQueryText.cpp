/*
 * Interprets the text of a research question: it trims it, gathers the terms to stress in the
 * results, and recognises a query that is a scripture reference. referenceJump trims its own
 * input, while emphasis expects text that is already trimmed.
 */
#include "desk/ResearchQueryText.h"

#include "VaultKit/ReferenceParser.h"
#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"
#include "corpus/VerseID.h"

#include <QTextBoundaryFinder>

namespace desk {
namespace {

// Counts characters as a reader sees them, so a letter with a combining accent is one although it
// takes two code units. Counting stops at the second.
bool fewerThanTwoCharacters(const QString& text) {
    if (text.isEmpty()) return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        if (++count >= 2) return false;
    return true;
}

}  // namespace

// QString::trimmed would take line breaks as well. For an all-blank query the first loop reaches
// the end and the result is empty.
QString ResearchQueryText::trimmed(const QString& query) {
    qsizetype start = 0, end = query.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(query[start])) ++start;
    while (end > start && blank(query[end - 1])) --end;
    return query.mid(start, end - start);
}

QStringList ResearchQueryText::emphasis(const QString& trimmedQuery) {
    QStringList terms;
    // As the search found them: each keyword's spellings and forms ("wept" for "weep"), and the
    // stems it searches a word the text never uses by ("shipwreck" for "shipwrecked").
    for (const QString& word : corpus::ResearchQuery::keywords(trimmedQuery)) {
        terms += corpus::ResearchQuery::searchForms(word);
        terms += corpus::ResearchQuery::stems(word);
    }
    terms += corpus::ResearchLexicon::highlightTerms(trimmedQuery);
    return terms;
}

std::optional<ResearchQueryText::Jump> ResearchQueryText::referenceJump(
    const QString& query, const std::function<QString(std::int64_t book)>& bookName) {
    const QString text = trimmed(query);
    if (fewerThanTwoCharacters(text)) return std::nullopt;
    // Built on the first call and reused by later ones.
    static const VaultKit::ReferenceParser parser;
    const auto ref = parser.parse(text, VaultKit::RefKind::prose, {0, text.size()});
    if (!ref) return std::nullopt;
    const std::int64_t book = corpus::VerseID::book(ref->start),
                       chapter = corpus::VerseID::chapter(ref->start),
                       verse = corpus::VerseID::verse(ref->start);
    QString label = bookName(book) + " " + QString::number(chapter);
    // Equal ends add one verse, as in "John 3:16". An end verse of 999 adds nothing, which leaves
    // "John 3". Any other end adds its verse number after a dash.
    if (ref->start == ref->end)
        label += ":" + QString::number(verse);
    else if (corpus::VerseID::verse(ref->end) != 999)
        label += ":" + QString::number(verse) + QStringLiteral("–") +
                 QString::number(corpus::VerseID::verse(ref->end));
    // Even for a range, only the start is opened.
    return Jump{label, ref->start};
}

}  // namespace desk
