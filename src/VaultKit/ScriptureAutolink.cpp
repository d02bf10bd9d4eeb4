#include "VaultKit/ScriptureAutolink.h"

#include "VaultKit/LinkURL.h"
#include "corpus/Canon.h"
#include "corpus/VerseID.h"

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

const QRegularExpression& ScriptureAutolink::referenceRegex() {
    static const QRegularExpression re = compile(QString::fromUtf8(
        R"((?<![\w/@–-])((?:[1-3] ?)?[A-Z][a-z]+(?: of [A-Z][a-z]+)?)\.? ?(\d{1,3}):(\d{1,3}))"
        R"(( ?[-–—] ?\d{1,3}(?::\d{1,3})?)?((?:, ?\d{1,3}(?::\d{1,3})?\b(?! ?[A-Z]|:))*))"));
    return re;
}

const QRegularExpression& ScriptureAutolink::listItemRegex() {
    static const QRegularExpression re = compile(QStringLiteral(R"((\d{1,3})(?::(\d{1,3}))?)"));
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
    QString out;
    qsizetype copied = 0;

    auto matches = referenceRegex().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        if (overlapsAny(kept, m.capturedStart(0), m.capturedEnd(0))) continue;
        const auto book = parser_.lookupBook(m.captured(1));
        if (!book) continue;
        // A table may name a book outside the canon; it has no chapters to link to.
        const std::int64_t chapters = corpus::Canon::shared().chapterCount(book->num);
        const auto chapter = readNumber(m.capturedView(2)), verse = readNumber(m.capturedView(3));
        if (!chapter || !verse) continue;
        if (*chapter < 1 || *chapter > chapters || *verse < 1) continue;

        out += view.mid(copied, m.capturedStart(0) - copied);
        const qsizetype linkedEnd = m.capturedStart(4) >= 0 ? m.capturedEnd(4) : m.capturedEnd(3);
        writeLink(out, view.mid(m.capturedStart(0), linkedEnd - m.capturedStart(0)),
                  identifier(book->num, *chapter, *verse));
        copied = linkedEnd;

        if (m.capturedLength(5) == 0) continue;
        // The list tail: "30" is a verse of the head's chapter, "9:1" names its own chapter.
        const qsizetype tailStart = m.capturedStart(5), tailEnd = m.capturedEnd(5);
        qsizetype position = tailStart;
        auto items = listItemRegex().globalMatch(text.mid(tailStart, tailEnd - tailStart));
        while (items.hasNext()) {
            const QRegularExpressionMatch item = items.next();
            const qsizetype itemStart = tailStart + item.capturedStart(0);
            const qsizetype itemEnd = tailStart + item.capturedEnd(0);
            out += view.mid(position, itemStart - position);
            const int first = readNumber(item.capturedView(1)).value_or(0);
            int itemChapter = *chapter, itemVerse = first;
            if (item.capturedStart(2) >= 0) {
                itemChapter = first;
                itemVerse = readNumber(item.capturedView(2)).value_or(0);
            }
            const QStringView itemText = view.mid(itemStart, itemEnd - itemStart);
            if (itemChapter >= 1 && itemChapter <= chapters && itemVerse >= 1)
                writeLink(out, itemText, identifier(book->num, itemChapter, itemVerse));
            else
                out += itemText;
            position = itemEnd;
        }
        out += view.mid(position, tailEnd - position);
        copied = tailEnd;
    }
    out += view.mid(copied);
    return out;
}

}  // namespace VaultKit
