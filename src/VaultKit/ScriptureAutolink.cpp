#include "VaultKit/ScriptureAutolink.h"

#include "VaultKit/LinkURL.h"

#include <QMutexLocker>

#include <algorithm>

namespace VaultKit {
namespace {

QRegularExpression compile(const QString& pattern) {
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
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

void writeLink(QString& out, QStringView linked, std::int64_t id) {
    out += u'[';
    out += linked;
    out += QStringLiteral("](");
    out += ScriptureAutolink::verseURL(id);
    out += u')';
}

}  // namespace

ScriptureAutolink::ScriptureAutolink(const BookTable& table, qsizetype cacheCapacity)
    : parser_(table), cache_(cacheCapacity) {}

const QRegularExpression& ScriptureAutolink::existingLinkRegex() {
    static const QRegularExpression re = compile(QStringLiteral(R"(\[[^\]]*\]\([^)\s]*\))"));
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
    const QStringView view(text);
    QString out;
    qsizetype copied = 0;
    // The one citation grammar of the notes reads the citations and their lists.
    for (const VerseRef& ref : parser_.proseCitations(text, protectedRanges(text))) {
        out += view.mid(copied, ref.range.location - copied);
        writeLink(out, view.mid(ref.range.location, ref.range.length), ref.start);
        copied = ref.range.end();
    }
    out += view.mid(copied);
    return out;
}

}  // namespace VaultKit
