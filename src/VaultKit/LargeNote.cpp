/*
 * Decides whether a note is short enough to be edited or exported, and supplies the plain
 * beginning and the sentences shown when it is not. The checks are pure functions of the text
 * measured against the limits in the header, with the cheap size comparison placed before any
 * scan. The wording functions read the same constants, so a changed limit also changes its
 * message.
 */
#include "VaultKit/LargeNote.h"

#include <QLocale>

#include <algorithm>

namespace VaultKit::LargeNote {

// Copies unit by unit, so the line breaks it inserts count towards the length as well. A break is
// put in once a line holds 1000 units, but not before a low surrogate: a pair lying across that
// point stays together and its line runs to 1001.
QString preview(const QString& text) {
    QString out;
    out.reserve(previewLength + previewLength / previewLineLength + 1);
    qsizetype line = 0;
    for (qsizetype i = 0; i < text.size() && out.size() < previewLength; ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            line = 0;
        } else if (line >= previewLineLength && !c.isLowSurrogate()) {
            out += u'\n';
            line = 0;
        }
        out += c;
        if (c != u'\n') ++line;
    }
    // The length limit can stop the loop between the two halves of a pair; the lone first half is
    // dropped.
    if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
    return out;
}

namespace {

// "256 KB", "5.0 MB": binary units, one decimal from a megabyte on.
QString sizeText(qint64 bytes) {
    // Rounds up, so a line one unit over the limit reads "257 KB" beside a limit of "256 KB".
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

}  // namespace

qsizetype longestLine(const QString& text) {
    qsizetype longest = 0;
    // `<=` gives the empty line of an empty text, or after a final line feed, its pass too. There
    // `indexOf` finds nothing, and `start` becomes size + 1, which ends the loop.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

// A text of at most `longestStyledLine` units cannot hold a longer line, so most of the work of
// `longestLine` is saved for short notes.
bool isLarge(const QString& text) {
    return text.size() > largestStyled ||
           (text.size() > longestStyledLine && longestLine(text) > longestStyledLine);
}

// Expects a text that `isLarge` accepted: one within `largestStyled` is taken to have failed on
// its longest line.
QString notice(const QString& text, qint64 fileBytes) {
    const QString rest = QStringLiteral(
        " Its beginning is shown as plain text, read-only; the file is left as it is. Open it in a text "
        "editor to change it.");
    if (text.size() <= largestStyled) {
        // A line as long as that is mostly one byte a unit; the file's own figure is the note's.
        return QStringLiteral("This note has a line of %1, too long to edit here (the limit is %2 a line).")
                   .arg(sizeText(longestLine(text)), sizeText(longestStyledLine)) +
               rest;
    }
    return QStringLiteral("This note is %1, too large to edit here (the limit is %2).")
               .arg(sizeText(fileBytes), sizeText(largestStyled)) +
           rest;
}

bool isTooLargeToExport(const QString& text) {
    // Counts opening brackets whether or not they close, and overlapping ones too: "[[[" counts
    // twice.
    return text.size() > largestExported || text.count(QStringLiteral("[[")) > mostExportedLinks;
}

QString exportRefusal() {
    // The English locale groups the number as "5,000" whatever the system's language.
    return QStringLiteral("This note is too large to export as a PDF (the limit is %1 or %2 links).")
        .arg(sizeText(largestExported), QLocale(QLocale::English).toString(mostExportedLinks));
}

}  // namespace VaultKit::LargeNote
