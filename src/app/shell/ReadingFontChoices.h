#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// One item of the "Reading Font" menu: its label and the family it stores under "readingFont".
struct ReadingFontChoice {
    QString label;
    QString family;
    bool operator==(const ReadingFontChoice&) const = default;
};

// The eight candidate reading families kept when installed, by exact (case-sensitive) family name,
// in candidate order; possibly none.
QList<ReadingFontChoice> readingFontChoices(const QStringList& installedFamilies);
// The same for the fonts of this process, asked of the font database once and kept.
const QList<ReadingFontChoice>& installedReadingFontChoices();

}  // namespace app
