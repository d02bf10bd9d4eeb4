#pragma once
#include <atomic>
#include "VaultKit/BookTable.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <optional>

namespace VaultKit {

// How a reference was found; the text is what the vault index stores.
enum class RefKind { wikilink, frontmatter, prose };
QString refKindText(RefKind kind);
std::optional<RefKind> refKindFromText(const QString& text);

// A span of text in UTF-16 code units (QString indices).
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

struct VerseRef {
    int book = 0;
    std::int64_t start = 0;  // verse identifier of the first verse
    std::int64_t end = 0;    // verse identifier of the last verse, never below start
    RefKind kind = RefKind::prose;
    TextRange range;
    bool operator==(const VerseRef&) const = default;
};

struct WikiLink {
    QString target;   // without heading or alias, trimmed of spaces and tabs
    TextRange range;  // the whole link, brackets included
    std::optional<VerseRef> verseRef;
    bool operator==(const WikiLink&) const = default;
};

// The one grammar for typed scripture references. A plain value over a book table; the patterns
// are compiled once per process and shared, so parsers may be used on several threads at once.
class ReferenceParser {
public:
    explicit ReferenceParser(BookTable table = BookTable::shared()) : table_(std::move(table)) {}

    const BookTable& table() const { return table_; }

    std::optional<BookInfo> lookupBook(const QString& name) const;
    // The book a name denotes in a reference: the lookup, except that the short form of a one-chapter
    // book read with a chapter and a verse may name the longer book it abbreviates ("Jud 5:3").
    std::optional<BookInfo> bookFor(const QString& name, bool chapterGiven) const;
    // The book has one chapter in the shared canon (an uninstalled canon has none such).
    static bool isOneChapter(int book);
    // The whole text read as one reference ("Rom 1:17", "Gen 1", "1 Cor 13:4-7").
    std::optional<VerseRef> parse(const QString& text, RefKind kind, TextRange range) const;
    // Capitalised book-chapter:verse references in free text, outside wikilinks; at most `limit`.
    // A one-chapter book may be cited by verse alone ("Jude 12").
    // `stop`, when given and set, ends the search early (a pass asked to stop inside a large note).
    QList<VerseRef> proseRefs(const QString& text, qsizetype limit = -1,
                              const std::atomic<bool>* stop = nullptr) const;
    // At most `limit` links, in text order. Linear in the text's length (wikilinkRegex's matches,
    // found without its backtracking over long unclosed lines).
    QList<WikiLink> wikiLinks(const QString& text, qsizetype limit = -1) const;
    // The ranges of the wikilinks (brackets included) in text order, without reading their targets.
    static QList<TextRange> wikiLinkRanges(const QString& text);
    // The items of the "refs:" list(s) of the note's front matter.
    QList<VerseRef> frontmatterRefs(const QString& text) const;

    static const QRegularExpression& wikilinkRegex();
    static const QRegularExpression& referenceRegex();
    // The citations of prose: groups 1 prefix, 2 book, 3 chapter (a one-chapter book's verse when 4
    // is absent), 4 verse, 5 the number after a dash, 6 the verse after it.
    static const QRegularExpression& proseRegex();
    // A match of proseRegex read as a reference of kind prose over the match's range; none when the
    // book is unknown or the numbers name no verse.
    std::optional<VerseRef> readCitation(const QRegularExpressionMatch& match) const;
    // One item of the list that goes on after a citation, matched where the list goes on: after a
    // comma a verse of the chapter last named or a chapter and verse, after a semicolon a chapter and
    // verse ("Ge 1:1, 3; 2:4"), either maybe a range of verses. Groups: 1 the comma's number, 2 its
    // verse; 3 the semicolon's chapter, 4 its verse.
    static const QRegularExpression& citationListRegex();
    // The citations of running prose for linking, in text order: each citation with a chapter and
    // verse whose chapter the shared canon holds, then each item of the list after it ("Rom 8:28,
    // 30, 9:1") as a reference of its own to the verse it begins with, its range starting at its
    // first number. Citations that overlap a range of `skip` (existing links, code spans) are not
    // read, and a list ends at one.
    QList<VerseRef> proseCitations(const QString& text, const QList<TextRange>& skip) const;

private:
    // After a match that reads as no reference: where the search reads again when the book part is a
    // phrase naming no book ("Study of John 10:14" → from "of"), else none.
    std::optional<qsizetype> rereadFrom(const QRegularExpressionMatch& match) const;

    BookTable table_;
};

// Trims spaces and tabs only (the notes' own notion of blanks around a value).
QString trimBlanks(const QString& text);
// Trims the given characters from both ends.
QString trimChars(const QString& text, QStringView chars);

}  // namespace VaultKit
