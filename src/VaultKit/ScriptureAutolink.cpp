#include "VaultKit/ScriptureAutolink.h"

#include "VaultKit/LinkURL.h"
#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"

#include <QMutexLocker>

#include <algorithm>

namespace VaultKit {
namespace {

QRegularExpression compile(const QString& pattern) {
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
}

// One to three ASCII digits as a number; \d also matches digits of other scripts, which no
// citation carries.
std::optional<int> readNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Ranges that must stay as they are: existing Markdown links and code spans. Markdown renders a
// code span literally, so a link written inside one would show up as bracket soup.
QList<TextRange> protectedRanges(const QString& text) {
    QList<TextRange> ranges;
    auto links = ScriptureAutolink::existingLinkRegex().globalMatch(text);
    while (links.hasNext()) {
        const auto m = links.next();
        ranges.append({m.capturedStart(0), m.capturedLength(0)});
    }
    // A code span opens with a run of backticks and closes at the next run of the same length;
    // an opening run without a partner is plain text.
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (text.at(i) != u'`') {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < size && text.at(runEnd) == u'`') ++runEnd;
        const qsizetype runLength = runEnd - i;
        qsizetype close = -1;
        for (qsizetype j = runEnd; j < size;) {
            if (text.at(j) != u'`') {
                ++j;
                continue;
            }
            qsizetype k = j;
            while (k < size && text.at(k) == u'`') ++k;
            if (k - j == runLength) {
                close = k;
                break;
            }
            j = k;
        }
        if (close < 0) {
            i = runEnd;
            continue;
        }
        ranges.append({i, close - i});
        i = close;
    }
    return ranges;
}

bool overlapsAny(const QList<TextRange>& ranges, qsizetype start, qsizetype end) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const TextRange& r) {
        return std::min(end, r.end()) - std::max(start, r.location) > 0;
    });
}

void writeLink(QString& out, QStringView linked, std::int64_t id) {
    out += u'[';
    out += linked;
    out += QStringLiteral("](");
    out += ScriptureAutolink::verseURL(id);
    out += u')';
}

std::int64_t identifier(int book, int chapter, int verse) {
    // book ≤ 66, chapter ≤ 150, verse ≤ 999: far inside 64 bits.
    return corpus::VerseID::make(book, chapter, verse);
}

}  // namespace

ScriptureAutolink::ScriptureAutolink(const BookTable& table, qsizetype cacheCapacity)
    : parser_(table), cache_(cacheCapacity) {}

const QRegularExpression& ScriptureAutolink::existingLinkRegex() {
    static const QRegularExpression re = compile(QStringLiteral(R"(\[[^\]]*\]\([^)\s]*\))"));
    return re;
}

const QRegularExpression& ScriptureAutolink::listItemRegex() {
    // One item of the list after a citation, at the offset where the list goes on: after a comma a
    // verse of the chapter last named or a chapter and verse, after a semicolon a chapter and verse
    // ("Ge 1:1, 3; 2:4"), either maybe a range of verses.
    static const QRegularExpression re = compile(QString::fromUtf8(
        R"(\G(?:,\s?(\d{1,3})(?::(\d{1,3}))?|;\s?(\d{1,3}):(\d{1,3}))(?:\s?[-–]\s?\d{1,3})?(?![\d:]|\s?[A-Z]))"));
    return re;
}

QString ScriptureAutolink::verseURL(std::int64_t id) {
    return QStringLiteral("verse://") + QString::number(id);
}

std::optional<std::int64_t> ScriptureAutolink::verseID(QStringView url) {
    const auto parts = LinkURL::parse(url);
    if (!parts || parts->scheme != u"verse" || !parts->hasAuthority) return std::nullopt;
    return readSignedDecimal(parts->host);
}

QString ScriptureAutolink::link(const QString& text) {
    static const ScriptureAutolink shared(BookTable::shared());
    return shared.linkText(text);
}

qsizetype ScriptureAutolink::cacheCost() const {
    QMutexLocker lock(&mutex_);
    return cache_.totalCost();
}

QString ScriptureAutolink::linkText(const QString& text) const {
    {
        QMutexLocker lock(&mutex_);
        if (const QString* hit = cache_.object(text)) return *hit;
    }
    const QString result = compute(text);
    QMutexLocker lock(&mutex_);
    // An entry above the whole capacity is simply not kept.
    cache_.insert(text, new QString(result), std::max<qsizetype>(1, text.size() + result.size()));
    return result;
}

QString ScriptureAutolink::compute(const QString& text) const {
    const QList<TextRange> kept = protectedRanges(text);
    const QStringView view(text);
    const corpus::Canon& canon = corpus::Canon::shared();
    QString out;
    qsizetype copied = 0;

    // The one citation grammar of the notes; the lists after a citation are read here.
    qsizetype from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch m = ReferenceParser::proseRegex().match(text, from);
        if (!m.hasMatch()) break;
        // Without a verse the number may open the next citation ("Azariah 2Ch 31:10").
        from = m.capturedStart(4) >= 0 ? m.capturedEnd(0) : m.capturedStart(3);
        if (overlapsAny(kept, m.capturedStart(0), m.capturedEnd(0))) continue;
        const std::optional<VerseRef> head = parser_.readCitation(m);
        if (!head) continue;
        const corpus::VerseRef at = corpus::VerseRef::decode(head->start);
        // A table may name a book outside the canon; it has no chapters to link to.
        const std::int64_t chapters = canon.chapterCount(at.book);
        if (at.chapter < 1 || at.chapter > chapters || at.verse < 1) continue;

        out += view.mid(copied, head->range.location - copied);
        writeLink(out, view.mid(head->range.location, head->range.length), head->start);
        copied = from = m.capturedEnd(0);

        // The list tail: "30" is a verse of the head's chapter, or of the chapter a semicolon item
        // opened ("Ge 1:1; 2:3, 5"); "9:1" names its own chapter.
        std::int64_t chapter = at.chapter;
        while (true) {
            const QRegularExpressionMatch item = listItemRegex().match(text, from);
            if (!item.hasMatch() || overlapsAny(kept, item.capturedStart(0), item.capturedEnd(0))) break;
            const bool semicolon = item.capturedStart(3) >= 0;
            const int first = readNumber(item.capturedView(semicolon ? 3 : 1)).value_or(0);
            std::int64_t itemChapter = chapter, itemVerse = first;
            if (semicolon || item.capturedStart(2) >= 0) {
                itemChapter = first;
                itemVerse = readNumber(item.capturedView(semicolon ? 4 : 2)).value_or(0);
            }
            // The linked text starts at the number, after the separator and its blank.
            const qsizetype numberStart = item.capturedStart(semicolon ? 3 : 1);
            out += view.mid(copied, numberStart - copied);
            const QStringView itemText = view.mid(numberStart, item.capturedEnd(0) - numberStart);
            if (itemChapter >= 1 && itemChapter <= chapters && itemVerse >= 1) {
                writeLink(out, itemText, identifier(int(at.book), int(itemChapter), int(itemVerse)));
                if (semicolon) chapter = itemChapter;
            } else {
                out += itemText;
            }
            copied = from = item.capturedEnd(0);
        }
    }
    out += view.mid(copied);
    return out;
}

}  // namespace VaultKit
