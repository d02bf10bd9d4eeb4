/*
 * Reduces Markdown to plain one-line text and finds the words of a passage to stress. plainSnippet
 * runs plainExcerpt first, so complete links are already down to their labels when its three
 * patterns look for cut ones.
 */
#include "desk/ResearchExcerpt.h"

#include <QRegularExpression>

namespace desk {

QString ResearchExcerpt::plainExcerpt(const QString& markdown) {
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\([^)]*\))"));
    // With Unicode properties on, a no-break space counts as white space too.
    static const QRegularExpression space(QStringLiteral(R"(\s+)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString s = markdown;
    s.replace(link, QStringLiteral("\\1"));
    s.remove(QStringLiteral("**"));
    s.remove(QLatin1Char('*'));
    s.replace(space, QStringLiteral(" "));
    return s.trimmed();
}

QString ResearchExcerpt::plainSnippet(const QString& snippet) {
    // A snippet starts and ends at word boundaries: a link may have lost "[" and part of its label,
    // everything up to its target's words, or its target's end.
    static const QRegularExpression cutHead(QStringLiteral(R"(^([^\[\]]*)\]\([^)\s…]*(?:\)|$))"));
    // Handles a cut inside the target: "…43003016) he" becomes "… he".
    static const QRegularExpression cutTarget(QStringLiteral(R"(^(…?)(?:verse://)?\d{7,8}\))"));
    static const QRegularExpression cutTail(QStringLiteral(R"(\[([^\[\]]*)(?:\]\([^)\s…]*)?(…?)$)"));
    QString s = plainExcerpt(snippet);
    s.replace(cutHead, QStringLiteral("\\1"));
    s.replace(cutTarget, QStringLiteral("\\1"));
    s.replace(cutTail, QStringLiteral("\\1\\2"));
    return s.trimmed();
}

QList<TextRange> ResearchExcerpt::emphasised(const QString& passage, const QStringList& terms) {
    QList<TextRange> ranges;
    if (terms.isEmpty()) return ranges;
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9']+"));
    auto it = word.globalMatch(passage);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString w = match.captured().toLower();
        for (const QString& term : terms) {
            // A prefix is enough: "love" marks "loved" whole. An empty term would mark every word.
            if (w.startsWith(term)) {
                ranges.append({match.capturedStart(), match.capturedLength()});
                // One range per word, however many terms fit, so ranges do not overlap.
                break;
            }
        }
    }
    return ranges;
}

}  // namespace desk
