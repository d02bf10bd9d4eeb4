/*
 * Turns a typed query into the palette's rows and opens the chosen one. corpusRows finds the verse
 * and lexicon rows and noteRows the notes; both trim the query, cut it to the searched length and
 * give nothing below two graphemes. assemble joins their rows in display order and decides on the
 * ask row, while results runs the whole path in one call.
 */
#include "desk/QuickOpenResult.h"

#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultModel.h"
#include "corpus/StrongsStore.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/Logging.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace desk {

// Each kind has its own first letter, so a note's path can never collide with a lexicon id. The
// ask row needs nothing more, since assemble adds at most one.
QString QuickOpenResult::id() const {
    switch (kind) {
        case Kind::verse:
            return "v" + QString::number(verseID);
        case Kind::note:
            return "n" + note.relPath;
        case Kind::lemma:
            return "l" + lemma.id;
        case Kind::ask:
            return "ask";
    }
    return {};
}

namespace QuickOpen {
namespace {

// The four characters excluded here stop the trimming: " grace " loses both spaces, but a query
// that starts with a line break keeps it and the spaces after it.
bool isTrimmable(QChar c) {
    return c.isSpace() && c != '\n' && c != '\r' && c != QChar(0x2028) && c != QChar(0x2029);
}

// A null source or a thrown std::exception becomes an empty list here and in the two helpers
// below, so the other kinds of row still appear.
QList<VaultKit::NoteRow> allNotes(VaultKit::VaultIndex* index) {
    if (!index) return {};
    try {
        return index->allNotes();
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "note list failed, nothing shown:" << e.what();
        return {};
    }
}

QList<VaultKit::NoteRow> searchNotes(VaultKit::VaultIndex* index, const QString& query) {
    if (!index) return {};
    try {
        return index->searchNotes(query, fullTextLimit);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "note search failed, nothing shown:" << e.what();
        return {};
    }
}

QList<corpus::StrongsEntry> searchLexicon(const corpus::StrongsStore* strongs, const QString& query) {
    if (!strongs) return {};
    try {
        return strongs->search(query, maxLemmas);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "Strong's search failed, nothing shown:" << e.what();
        return {};
    }
}

std::optional<VaultKit::VerseRef> parseReference(const QString& text) {
    try {
        // Built on the first call and inside the try: if the constructor throws, the static stays
        // uninitialised and the next call tries again.
        static const VaultKit::ReferenceParser parser;
        return parser.parse(text, VaultKit::RefKind::prose, {0, text.size()});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

QString trimmed(const QString& query) {
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isTrimmable(query.at(begin))) ++begin;
    while (end > begin && isTrimmable(query.at(end - 1))) --end;
    return query.mid(begin, end - begin);
}

qsizetype graphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at position 0 and stops at each later boundary, the end included, so the
    // steps equal the clusters: "e" followed by a combining accent is one.
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString verseLabel(std::int64_t start, std::int64_t end, const corpus::Canon& canon) {
    const QString label = canon.chapterLabel(corpus::VerseID::book(start), corpus::VerseID::chapter(start));
    if (start == end) return label + ":" + QString::number(corpus::VerseID::verse(start));
    // An end verse of 999 marks a whole chapter, so the label stays without verse numbers.
    if (corpus::VerseID::verse(end) == 999) return label;
    return label + QString(":%1\u2013%2").arg(corpus::VerseID::verse(start)).arg(corpus::VerseID::verse(end));
}

namespace {

// The searched part of the trimmed query: at most `longestQuery` units, never half a surrogate pair.
QString searchedText(const QString& text) {
    if (text.size() <= longestQuery) return text;
    qsizetype end = longestQuery;
    // When unit 200 is the first half of a pair, the cut moves back to 199 units and drops the
    // whole character.
    if (text[end - 1].isHighSurrogate()) --end;
    return text.left(end);
}

}  // namespace

CorpusRows corpusRows(const QString& query, const corpus::StrongsStore* strongs, const corpus::Canon& canon) {
    const QString text = searchedText(trimmed(query));
    CorpusRows out;
    // Counted in graphemes, not UTF-16 units: a single emoji takes two units but is still too
    // short to search.
    if (graphemeCount(text) < 2) return out;
    if (const auto ref = parseReference(text)) {
        QuickOpenResult row;
        row.kind = QuickOpenResult::Kind::verse;
        row.verseID = ref->start;
        row.label = verseLabel(ref->start, ref->end, canon);
        out.verse = row;
    }
    for (const corpus::StrongsEntry& entry : searchLexicon(strongs, text)) {
        QuickOpenResult row;
        row.kind = QuickOpenResult::Kind::lemma;
        row.lemma = entry;
        out.lemmas.append(row);
    }
    return out;
}

QList<QuickOpenResult> noteRows(const QString& query, VaultKit::VaultIndex* index) {
    const QString text = searchedText(trimmed(query));
    if (!index || graphemeCount(text) < 2) return {};
    // Title and needle are both lowered, which makes the title match ignore case; the full-text
    // search gets the text as typed.
    const QString needle = text.toLower();
    QList<VaultKit::NoteRow> notes;
    QSet<std::int64_t> titleMatches;
    for (const VaultKit::NoteRow& note : VaultKit::VaultModel::sortByRecency(allNotes(index))) {
        if (!note.title.toLower().contains(needle)) continue;
        notes.append(note);
        // Remembers which notes are already listed, so a note matched by title and by text appears
        // once, in its place among the title matches.
        titleMatches.insert(note.id);
    }
    for (const VaultKit::NoteRow& hit : searchNotes(index, text))
        if (!titleMatches.contains(hit.id)) notes.append(hit);
    QList<QuickOpenResult> rows;
    // Title matches come first and so win the eight places: with six of them and five further text
    // hits, only the first two text hits are shown.
    for (const VaultKit::NoteRow& note : notes.mid(0, maxNotes)) {
        QuickOpenResult row;
        row.kind = QuickOpenResult::Kind::note;
        row.note = note;
        rows.append(row);
    }
    return rows;
}

QList<QuickOpenResult> assemble(const QString& query, const CorpusRows& corpus,
                                const QList<QuickOpenResult>& notes) {
    const QString text = trimmed(query);
    // The rows are passed in ready-made, so the length is checked again: for a query this short
    // they are dropped, whatever they hold.
    if (graphemeCount(text) < 2) return {};
    QList<QuickOpenResult> rows;
    if (corpus.verse) rows.append(*corpus.verse);
    rows.append(notes);
    rows.append(corpus.lemmas);
    // "gr" never gets an ask row, "grace" gets one only when nothing else matched, and "what is
    // grace" gets one in either case.
    if (graphemeCount(text) >= 3 && (rows.isEmpty() || text.contains(' '))) {
        QuickOpenResult row;
        row.kind = QuickOpenResult::Kind::ask;
        row.query = text;
        rows.append(row);
    }
    return rows;
}

QList<QuickOpenResult> results(const QString& query, const QuickOpenSources& sources) {
    return assemble(query, corpusRows(query, sources.strongs, sources.canon), noteRows(query, sources.index));
}

QString emptyText(const QString& untrimmedQuery) {
    return graphemeCount(untrimmedQuery) < 2
               ? QStringLiteral(
                     "Try \u201CHab 2:4\u201D, a note title, \u201Cpistis\u201D, or ask a question.")
               : QStringLiteral("No matches.");
}

// Reads only the field that the row's kind fills; the others hold their defaults.
void open(const QuickOpenResult& result, LayoutController& controller) {
    switch (result.kind) {
        case QuickOpenResult::Kind::verse:
            controller.navigator().navigateToVerseID(result.verseID);
            return;
        case QuickOpenResult::Kind::note:
            controller.opener().openNote(result.note.relPath);
            return;
        case QuickOpenResult::Kind::lemma:
            controller.opener().openWorkbench(result.lemma.id);
            return;
        case QuickOpenResult::Kind::ask:
            controller.opener().openSearch(result.query);
            return;
    }
}

// Stops at the last row instead of wrapping: with 3 rows, 2 stays 2, and a selection of 7 left
// from a longer list becomes 2. With no rows the result is 0.
int selectionAfterDown(int selection, int count) { return std::min(selection + 1, std::max(count - 1, 0)); }
int selectionAfterUp(int selection) { return std::max(selection - 1, 0); }

}  // namespace QuickOpen
}  // namespace desk
