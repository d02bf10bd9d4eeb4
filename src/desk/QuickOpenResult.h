#pragma once
#include "VaultKit/VaultIndex.h"
#include "corpus/Canon.h"
#include "corpus/StrongsTypes.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace corpus {
class StrongsStore;
}

namespace desk {

class LayoutController;

// One row of the quick-open palette: a verse, a note, a lexicon entry or the question for the desk.
struct QuickOpenResult {
    enum class Kind { verse, note, lemma, ask };
    Kind kind = Kind::ask;
    QString label;               // verse: the reference as shown
    std::int64_t verseID = 0;    // verse: the first verse of the reference
    VaultKit::NoteRow note;      // note
    corpus::StrongsEntry lemma;  // lemma
    QString query;               // ask: the trimmed query

    // "v45001017", "nNotes/Grace.md", "lG4102", "ask": keeps the rows apart.
    QString id() const;
    bool operator==(const QuickOpenResult&) const = default;
};

// What the palette searches; any source may be absent.
struct QuickOpenSources {
    VaultKit::VaultIndex* index = nullptr;
    const corpus::StrongsStore* strongs = nullptr;
    corpus::Canon canon;  // the reader's canon, for the verse label
};

namespace QuickOpen {

constexpr int maxNotes = 8;
constexpr int maxLemmas = 4;
constexpr int fullTextLimit = 40;
// The longest query searched (UTF-16 units): a reference, a title or a Strong's word is far shorter,
// and a pasted page must not cost a search per character of it. The ask row keeps the whole query.
constexpr qsizetype longestQuery = 200;

// The rows that come from the corpus: the verse the query names and the lexicon entries. They need
// no vault and may be found on a worker thread with a Strong's store of its own.
struct CorpusRows {
    std::optional<QuickOpenResult> verse;
    QList<QuickOpenResult> lemmas;
    bool operator==(const CorpusRows&) const = default;
};
CorpusRows corpusRows(const QString& query, const corpus::StrongsStore* strongs, const corpus::Canon& canon);
// The note rows (the vault index belongs to the window's thread), at most `maxNotes`.
QList<QuickOpenResult> noteRows(const QString& query, VaultKit::VaultIndex* index);
// The rows in their order: verse, notes, lexicon entries, then the ask row when it applies.
QList<QuickOpenResult> assemble(const QString& query, const CorpusRows& corpus,
                                const QList<QuickOpenResult>& notes);

// The query without white space (other than line breaks) at either end.
QString trimmed(const QString& query);
// User-perceived characters (grapheme clusters).
qsizetype graphemeCount(const QString& text);

// Recomputed for every query and every change of the desk or vault, never cached: at most one
// verse, eight notes, four lexicon entries and one ask row, in that order. Never throws.
QList<QuickOpenResult> results(const QString& query, const QuickOpenSources& sources);

// "Romans 1:17", "John 3" (whole chapters), "John 3:16–18"; a range across chapters shows only its
// end verse ("John 3:16–2"); "?" for a book the canon lacks.
QString verseLabel(std::int64_t start, std::int64_t end, const corpus::Canon& canon);

// The palette's hint when it has no rows.
QString emptyText(const QString& untrimmedQuery);

// Opens the row through the desk: a verse checked and clamped to the book, a note or the workbench
// or research in the active pane.
void open(const QuickOpenResult& result, LayoutController& controller);

// Arrow keys over `count` rows.
int selectionAfterDown(int selection, int count);
int selectionAfterUp(int selection);

}  // namespace QuickOpen
}  // namespace desk
