/*
 * Filters a fixed list of font families down to the installed ones, using a set for the lookups
 * and the fixed list for the order.
 */
#include "app/shell/ReadingFontChoices.h"

#include <QFontDatabase>
#include <QSet>

namespace app {

QList<ReadingFontChoice> readingFontChoices(const QStringList& installedFamilies) {
    static const QStringList candidates{"EB Garamond", "Iowan Old Style", "Palatino",        "Charter",
                                        "Baskerville", "Georgia",         "Times New Roman", "Source Sans 3"};
    const QSet<QString> installed(installedFamilies.cbegin(), installedFamilies.cend());
    QList<ReadingFontChoice> kept;
    for (const QString& family : candidates)
        if (installed.contains(family)) kept.append({family, family});
    return kept;
}

const QList<ReadingFontChoice>& installedReadingFontChoices() {
    // Filled at the first call, which needs a running QGuiApplication; fonts installed later are
    // not picked up.
    static const QList<ReadingFontChoice> choices = readingFontChoices(QFontDatabase::families());
    return choices;
}

}  // namespace app
