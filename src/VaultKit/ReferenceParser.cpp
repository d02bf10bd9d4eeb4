#include "VaultKit/ReferenceParser.h"

#include "VaultKit/EditorPattern.h"
#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"

#include <algorithm>

namespace VaultKit {
namespace {

// Unicode property rules make \s, \d and \b behave as the grammar means them for any script.
QRegularExpression compile(const QString& pattern) {
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();  // compile now, so concurrent readers only ever match
    return re;
}

// A captured number of the grammar: one to three ASCII digits. Digits of other scripts match \d
// but are not numbers a reference can carry.
std::optional<std::int64_t> number(const QString& text) {
    if (text.isEmpty() || text.size() > 3) return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool captured(const QRegularExpressionMatch& m, int group) { return m.capturedStart(group) >= 0; }

// Where the search goes on after a match whose book part is a phrase ("Gospel of John") that names
// no book: at its next word, so a book inside the phrase is still read ("John 3:16"). None for a
// book part of one word.
std::optional<qsizetype> nextWordOfBook(const QRegularExpressionMatch& m) {
    const QStringView book = m.capturedView(2);
    const auto blank = std::find_if(book.begin(), book.end(), [](QChar c) { return c.isSpace(); });
    if (blank == book.end()) return std::nullopt;
    return m.capturedStart(2) + (blank - book.begin());
}

bool overlapsAny(const QList<TextRange>& ranges, qsizetype start, qsizetype end) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const TextRange& r) {
        return std::min(end, r.end()) - std::max(start, r.location) > 0;
    });
}

// The matches of wikilinkRegex in order, found in one forward sweep. The pattern never needs to
// backtrack into its runs (a run ends at a character the next part cannot start with), so a start
// either matches where its runs end or not at all; the run ends are kept in two cursors that only
// move forward, which keeps a long line of unclosed "[[" linear instead of quadratic.
template <typename Visit>
void scanWikiLinks(QStringView text, Visit visit) {
    const qsizetype n = text.size();
    qsizetype stop1 = -1, stop2 = -1;  // next index ≥ the asked one holding "]|#\n", resp. "]\n"
    const auto nextStop1 = [&](qsizetype from) {
        if (stop1 < from) {
            stop1 = from;
            while (stop1 < n && !QStringView(u"]|#\n").contains(text[stop1])) ++stop1;
        }
        return stop1;
    };
    const auto nextStop2 = [&](qsizetype from) {
        if (stop2 < from) {
            stop2 = from;
            while (stop2 < n && text[stop2] != u']' && text[stop2] != u'\n') ++stop2;
        }
        return stop2;
    };
    qsizetype p = text.indexOf(u"[[");
    while (p >= 0) {
        const qsizetype targetStart = p + 2;
        const qsizetype targetEnd = nextStop1(targetStart);
        qsizetype end = -1;
        if (targetEnd > targetStart && targetEnd < n) {
            const QChar c = text[targetEnd];
            if (c == u']') {
                if (targetEnd + 1 < n && text[targetEnd + 1] == u']') end = targetEnd + 2;
            } else if (c == u'#' || c == u'|') {
                const qsizetype close = nextStop2(targetEnd + 1);
                if (close + 1 < n && text[close] == u']' && text[close + 1] == u']') end = close + 2;
            }
        }
        if (end < 0) {
            p = text.indexOf(u"[[", p + 1);
            continue;
        }
        if (!visit(TextRange{p, end - p}, text.mid(targetStart, targetEnd - targetStart))) return;
        p = text.indexOf(u"[[", end);
    }
}

}  // namespace

QString refKindText(RefKind kind) {
    switch (kind) {
        case RefKind::wikilink:
            return QStringLiteral("wikilink");
        case RefKind::frontmatter:
            return QStringLiteral("frontmatter");
        case RefKind::prose:
            return QStringLiteral("prose");
    }
    return {};
}

std::optional<RefKind> refKindFromText(const QString& text) {
    for (RefKind kind : {RefKind::wikilink, RefKind::frontmatter, RefKind::prose})
        if (refKindText(kind) == text) return kind;
    return std::nullopt;
}

QString trimChars(const QString& text, QStringView chars) {
    qsizetype from = 0, to = text.size();
    while (from < to && chars.contains(text.at(from))) ++from;
    while (to > from && chars.contains(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

QString trimBlanks(const QString& text) { return trimChars(text, u" \t"); }

const QRegularExpression& ReferenceParser::wikilinkRegex() {
    static const QRegularExpression re = compile(QStringLiteral(R"(\[\[([^\]\|#\n]+)(?:[#|][^\]\n]*)?\]\])"));
    return re;
}

const QRegularExpression& ReferenceParser::referenceRegex() {
    // A blank between book and chapter may be left out ("jn3:16", "1cor13:4"); chapter and verse are
    // joined by a colon, a dot or a blank ("John 3 16").
    static const QRegularExpression re = compile(QString::fromUtf8(
        R"(^\s*((?:[1-3]|I{1,3})?\s*\.?\s*(?:[A-Za-z][A-Za-z]*(?:\s+of\s+[A-Za-z]+|\s+[A-Za-z]+)?|ψ))\.?\s*(\d{1,3}))"
        R"((?:\s*[:.]\s*(\d{1,3})|\s+(\d{1,3}))?(?:\s*[-–—]\s*(\d{1,3})(?:\s*:\s*(\d{1,3}))?)?\s*$)"));
    return re;
}

const QRegularExpression& ReferenceParser::proseRegex() {
    // Not inside a word, a path or a range; the prefix and the chapter may follow without a blank
    // ("1Jo 3:16", "Ro5:8"); a dot between chapter and verse only when a digit follows it at once
    // ("Ps 23.1"). Without a verse only a one-chapter book's verse reads ("Jude 12"). The Hebrew
    // lexicon writes the Psalms "ψ" and Samuel and Kings "1 S", "2 K".
    static const QRegularExpression re = compile(QString::fromUtf8(
        R"((?<![\w/@–-])((?:[1-3]|I{1,3})\s?)?([A-Z][a-z]+(?:\s+of\s+[A-Z][a-z]+)?|ψ|(?<=[1-3] |[1-3])[SK])\.?\s?(\d{1,3})(?!\d))"
        R"((?:(?::\s?|\.(?=\d))(\d{1,3})(?!\d))?(?:\s?[-–—]\s?(\d{1,3})(?::(\d{1,3}))?(?!\d))?)"));
    return re;
}

const QRegularExpression& ReferenceParser::citationListRegex() {
    static const QRegularExpression re = compile(QString::fromUtf8(
        R"(\G(?:,\s?(\d{1,3})(?::(\d{1,3}))?|;\s?(\d{1,3}):(\d{1,3}))(?:\s?[-–]\s?\d{1,3})?(?![\d:]|\s?[A-Z]))"));
    return re;
}

std::optional<BookInfo> ReferenceParser::lookupBook(const QString& name) const {
    const auto it = table_.byAlias.constFind(BookTable::normalise(name));
    if (it == table_.byAlias.constEnd()) return std::nullopt;
    // A table that maps an alias to a number it has no book for gives no book, not a crash.
    const qsizetype index = qsizetype(it.value()) - 1;
    if (index < 0 || index >= table_.books.size()) return std::nullopt;
    return table_.books.at(index);
}

std::optional<BookInfo> ReferenceParser::bookFor(const QString& name, bool chapterGiven) const {
    std::optional<BookInfo> book = lookupBook(name);
    if (!book || !chapterGiven || !isOneChapter(book->num)) return book;
    // The terse styles write a one-chapter book out and cite it by verse alone, so a short form of
    // it read with a chapter and a verse ("Jud 5:3", "Ju 1:5") is the one longer book whose aliases
    // extend that form (Judges).
    const QString key = BookTable::normalise(name);
    if (key == BookTable::normalise(book->name)) return book;
    std::optional<BookInfo> longer;
    for (const BookInfo& other : table_.books) {
        if (other.num == book->num || isOneChapter(other.num)) continue;
        const bool extends = std::any_of(other.aliases.cbegin(), other.aliases.cend(),
                                         [&](const QString& alias) { return alias.startsWith(key); });
        if (!extends) continue;
        if (longer) return book;  // more than one: no reading is better than a guess
        longer = other;
    }
    return longer ? longer : book;
}

bool ReferenceParser::isOneChapter(int book) { return corpus::Canon::shared().chapterCount(book) == 1; }

std::optional<VerseRef> ReferenceParser::parse(const QString& text, RefKind kind, TextRange range) const {
    const QRegularExpressionMatch m = referenceRegex().match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int verseGroup = captured(m, 3) ? 3 : 4;
    const bool verseGiven = captured(m, verseGroup);
    const auto book = bookFor(m.captured(1), verseGiven);
    if (!book) return std::nullopt;
    auto chapter = number(m.captured(2));
    if (!chapter || *chapter < 1) return std::nullopt;

    std::optional<std::int64_t> verse, to, toVerse;
    if (verseGiven && !(verse = number(m.captured(verseGroup)))) return std::nullopt;
    if (captured(m, 5) && !(to = number(m.captured(5)))) return std::nullopt;
    if (captured(m, 6) && !(toVerse = number(m.captured(6)))) return std::nullopt;

    // A one-chapter book's number past 1 is a verse ("Jude 12", "Jude 3-5").
    if (!verse && *chapter > 1 && isOneChapter(book->num)) {
        if (toVerse) return std::nullopt;
        verse = chapter;
        chapter = 1;
    }

    // Checked arithmetic: a hand-edited table may carry any book number.
    std::optional<std::int64_t> start, end;
    if (!verse) {
        start = corpus::VerseID::checkedMake(book->num, *chapter, 1);
        end = corpus::VerseID::checkedMake(book->num, to ? *to : *chapter, 999);  // "Gen 1-2:5" ends at 2:999
    } else {
        start = corpus::VerseID::checkedMake(book->num, *chapter, *verse);
        if (!to)
            end = start;
        else if (!toVerse)
            end = corpus::VerseID::checkedMake(book->num, *chapter, *to);
        else
            end = corpus::VerseID::checkedMake(book->num, *to, *toVerse);
    }
    if (!start || !end || *end < *start) return std::nullopt;
    return VerseRef{book->num, *start, *end, kind, range};
}

std::optional<VerseRef> ReferenceParser::readCitation(const QRegularExpressionMatch& m) const {
    const bool verseGiven = captured(m, 4);
    qsizetype from = m.capturedStart(0);
    auto book = bookFor(m.captured(1) + m.captured(2), verseGiven);
    // "I Am 3:14": a pronoun before a book is no prefix of it.
    if (!book && captured(m, 1)) {
        book = bookFor(m.captured(2), verseGiven);
        from = m.capturedStart(2);
    }
    if (!book) return std::nullopt;
    auto chapter = number(m.captured(3));
    std::optional<std::int64_t> verse;
    if (!chapter || (verseGiven && !(verse = number(m.captured(4))))) return std::nullopt;
    if (!verse) {
        // Prose names a verse: without one, only a one-chapter book's number is one.
        if (!isOneChapter(book->num) || captured(m, 6)) return std::nullopt;
        verse = chapter;
        chapter = 1;
    }
    std::optional<std::int64_t> to, toVerse;
    if (captured(m, 5) && !(to = number(m.captured(5)))) return std::nullopt;
    if (captured(m, 6) && !(toVerse = number(m.captured(6)))) return std::nullopt;

    const auto start = corpus::VerseID::checkedMake(book->num, *chapter, *verse);
    std::optional<std::int64_t> end = start;
    if (to && toVerse)
        end = corpus::VerseID::checkedMake(book->num, *to, *toVerse);
    else if (to)
        end = corpus::VerseID::checkedMake(book->num, *chapter, *to);
    if (!start || !end || *end < *start) return std::nullopt;
    return VerseRef{book->num, *start, *end, RefKind::prose, {from, m.capturedEnd(0) - from}};
}

std::optional<qsizetype> ReferenceParser::rereadFrom(const QRegularExpressionMatch& m) const {
    const auto next = nextWordOfBook(m);
    if (!next) return std::nullopt;
    // A phrase that is a book ("Song of Solomon") with numbers that name no verse stays unread.
    const bool verseGiven = captured(m, 4);
    if (bookFor(m.captured(1) + m.captured(2), verseGiven) || bookFor(m.captured(2), verseGiven))
        return std::nullopt;
    return next;
}

QList<VerseRef> ReferenceParser::proseCitations(const QString& text, const QList<TextRange>& skip) const {
    const corpus::Canon& canon = corpus::Canon::shared();
    const QRegularExpression::MatchOptions options = subjectOptions(text);
    QList<VerseRef> refs;
    qsizetype from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch m =
            proseRegex().match(text, from, QRegularExpression::NormalMatch, options);
        if (!m.hasMatch()) break;
        // Without a verse the number may open the next citation ("Azariah 2Ch 31:10").
        from = captured(m, 4) ? m.capturedEnd(0) : m.capturedStart(3);
        if (overlapsAny(skip, m.capturedStart(0), m.capturedEnd(0))) continue;
        const std::optional<VerseRef> head = readCitation(m);
        if (!head) {
            if (const auto next = rereadFrom(m)) from = *next;
            continue;
        }
        const corpus::VerseRef at = corpus::VerseRef::decode(head->start);
        // A table may name a book outside the canon; it has no chapters to link to.
        const std::int64_t chapters = canon.chapterCount(at.book);
        if (at.chapter < 1 || at.chapter > chapters || at.verse < 1) continue;
        refs.append(*head);
        from = m.capturedEnd(0);

        // The list: "30" is a verse of the head's chapter, or of the chapter a semicolon item
        // opened ("Ge 1:1; 2:3, 5"); "9:1" names its own chapter. An item naming no verse of the
        // book is passed over and the list goes on.
        std::int64_t chapter = at.chapter;
        while (true) {
            const QRegularExpressionMatch item =
                citationListRegex().match(text, from, QRegularExpression::NormalMatch, options);
            if (!item.hasMatch() || overlapsAny(skip, item.capturedStart(0), item.capturedEnd(0))) break;
            const bool semicolon = captured(item, 3);
            const std::int64_t first = number(item.captured(semicolon ? 3 : 1)).value_or(0);
            std::int64_t itemChapter = chapter, itemVerse = first;
            if (semicolon || captured(item, 2)) {
                itemChapter = first;
                itemVerse = number(item.captured(semicolon ? 4 : 2)).value_or(0);
            }
            // The item's text starts at the number, after the separator and its blank.
            const qsizetype numberStart = item.capturedStart(semicolon ? 3 : 1);
            from = item.capturedEnd(0);
            if (itemChapter < 1 || itemChapter > chapters || itemVerse < 1) continue;
            const std::int64_t id = corpus::VerseID::make(at.book, itemChapter, itemVerse);
            refs.append(VerseRef{head->book, id, id, RefKind::prose, {numberStart, from - numberStart}});
            if (semicolon) chapter = itemChapter;
        }
    }
    return refs;
}

QList<TextRange> ReferenceParser::wikiLinkRanges(const QString& text) {
    QList<TextRange> ranges;
    scanWikiLinks(text, [&](TextRange range, QStringView) {
        ranges.append(range);
        return true;
    });
    return ranges;
}

QList<VerseRef> ReferenceParser::proseRefs(const QString& text, qsizetype limit,
                                           const std::atomic<bool>* stop) const {
    if (limit == 0) return {};
    const QList<TextRange> links = wikiLinkRanges(text);
    const QRegularExpression::MatchOptions options = subjectOptions(text);
    // Both lists run in text order: one cursor over the links keeps the overlap test linear.
    qsizetype nextLink = 0;
    QList<VerseRef> refs;
    for (qsizetype from = 0, step = 0; from < text.size(); ++step) {
        if (stop && step % 64 == 0 && stop->load(std::memory_order_relaxed)) break;
        const QRegularExpressionMatch m =
            proseRegex().match(text, from, QRegularExpression::NormalMatch, options);
        if (!m.hasMatch()) break;
        // A word that names no book before a number ("Azariah 2Ch 31:10") may have taken the numeral
        // of the next citation: the search goes on from the number, not past it.
        from = captured(m, 4) ? m.capturedEnd(0) : m.capturedStart(3);
        const TextRange range{m.capturedStart(0), m.capturedLength(0)};
        while (nextLink < links.size() && links.at(nextLink).end() <= range.location) ++nextLink;
        const bool insideLink = nextLink < links.size() && links.at(nextLink).location < range.end();
        if (insideLink) continue;
        const auto ref = readCitation(m);
        if (!ref) {
            if (const auto next = rereadFrom(m)) from = *next;
            continue;
        }
        refs.append(*ref);
        if (limit > 0 && refs.size() >= limit) break;
    }
    return refs;
}

QList<WikiLink> ReferenceParser::wikiLinks(const QString& text, qsizetype limit) const {
    QList<WikiLink> links;
    if (limit == 0) return links;
    scanWikiLinks(text, [&](TextRange range, QStringView raw) {
        const QString target = trimBlanks(raw.toString());
        links.append(WikiLink{target, range, parse(target, RefKind::wikilink, range)});
        return limit < 0 || links.size() < limit;
    });
    return links;
}

QList<VerseRef> ReferenceParser::frontmatterRefs(const QString& text) const {
    if (!text.startsWith(u"---")) return {};
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 3) return {};

    QStringList items;
    bool inBlockList = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimBlanks(lines.at(i));
        if (line == u"---") break;
        if (inBlockList && line.startsWith(u"- ")) {
            items.append(line.mid(2));
        } else if (line.startsWith(u"refs:")) {
            const QString rest = trimBlanks(line.mid(5));
            if (rest.isEmpty()) {
                inBlockList = true;
            } else if (rest.startsWith(u'[') && rest.endsWith(u']') && rest.size() >= 2) {
                items.append(rest.mid(1, rest.size() - 2).split(u','));
                inBlockList = false;
            } else {
                items.append(rest);
                inBlockList = false;
            }
        } else {
            inBlockList = false;
        }
    }

    QList<VerseRef> refs;
    for (const QString& raw : items) {
        QString item = trimChars(trimBlanks(raw), u"\"'");
        if (item.startsWith(u"[[") && item.endsWith(u"]]") && item.size() >= 4)
            item = item.mid(2, item.size() - 4);
        if (const auto ref = parse(item, RefKind::frontmatter, {}); ref) refs.append(*ref);
    }
    return refs;
}

}  // namespace VaultKit
