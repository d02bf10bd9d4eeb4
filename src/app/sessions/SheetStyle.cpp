/*
 * Gives the session sheets their shared look: fonts sized by the interface text scale, a dimmed
 * label colour, notes cut to a few lines and short local dates. The functions keep no link to the
 * widgets, so a caller has to ask for a new font after the scale changes.
 */
#include "app/sessions/SheetStyle.h"

#include "desk/UITextScale.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

namespace app::sessions {

QFont scaledFont(const platform::Settings& settings, double baseSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(baseSize * desk::factor(desk::currentUITextScale(settings)));
    font.setWeight(weight);
    return font;
}

void useSecondaryColour(QLabel* label) {
    // A role, not a colour taken from the palette now: it follows a change of appearance.
    label->setForegroundRole(QPalette::PlaceholderText);
}

QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (maxLines <= 0) return lines;
    const QStringList paragraphs = text.split(u'\n');
    bool cut = false;
    // Each paragraph is laid out separately, and its lines are added until the limit is reached.
    for (qsizetype p = 0; p < paragraphs.size() && !cut; ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        QStringList own;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            own.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        // A blank paragraph still counts as a line, so empty lines in a note use up the limit.
        if (own.isEmpty()) own.append(QString());
        for (qsizetype i = 0; i < own.size(); ++i) {
            if (lines.size() == maxLines) {
                cut = true;
                break;
            }
            lines.append(own[i]);
        }
        // Reaching the limit is a cut only if more text follows. With a limit of 2, "a\nb" stays
        // whole, while "a\nb\nc" becomes "a" and "b…".
        if (!cut && p + 1 < paragraphs.size() && lines.size() == maxLines) cut = true;
    }
    if (cut && !lines.isEmpty()) {
        // Leave room for the ellipsis on the last line kept.
        const QFontMetricsF metrics(font);
        // Trimming drops the space left at a wrap, so the ellipsis sits against the last word.
        QString last = lines.last().trimmed();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + u'…') > width) last.chop(1);
        lines.last() = last + u'…';
    }
    return lines;
}

QString abbreviatedDateTime(double secondsSince1970) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(secondsSince1970 * 1000.0)), Qt::LocalTime);
    const QLocale locale;
    // The locale's long date with an abbreviated month and no weekday.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Matches the weekday at either end along with its separator: "dddd, MMMM d, yyyy" becomes
    // "MMMM d, yyyy", then "MMM d, yyyy" below.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*|\\s*[,.]?\\s*d{4}$"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(when.date(), format.trimmed()) + QStringLiteral(", ") +
           locale.toString(when.time(), QLocale::ShortFormat);
}

}  // namespace app::sessions
