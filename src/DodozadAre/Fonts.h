#pragma once
#include <QFont>
#include <QString>
#include <optional>

namespace DodozadAre {

// The faces of scripture text and their fallbacks, and the registration of the fonts that ship in
// the resource folder "Fonts".
//
// Sizes are the design's points, which on the platform the design was drawn for are
// device-independent pixels, and every geometry beside the text (measure, indents, rails) is in
// pixels too. A Qt point is 1/72 inch (4/3 pixel at 96 dpi), so fonts are made at size × 0.75 Qt
// points: text keeps its proportions to the layout, and a desktop font-scaling setting still
// applies. Weights are Qt's (QFont::Normal, QFont::DemiBold, QFont::Bold).
//
// Lookups need a QGuiApplication (the font database); main thread only.
namespace Fonts {

// The fixed family names.
QString defaultReadingFamily();  // "Georgia": default reading family and last named fallback
QString garamondFamily();        // "EB Garamond": second reading fallback
QString uiFamily();              // "Spectral"
QString uiFallbackFamily();      // "Source Sans 3"
// The settings key of the reading family: "readingFont".
QString readingFontKey();

// Qt point size for a size in design points.
double qtPointSize(double designSize);

// Registers every "*.ttf" in <resourceFolder>/Fonts for this process, in name order; files that
// fail are skipped and a missing folder registers nothing. Returns how many files registered.
int registerBundledFonts(const QString& resourceFolder);
// The same for the application's resource folder (platform::Resources::folder()).
int registerBundledFonts();

// The family at the size and weight, italic when asked; none when the family is not installed,
// when the font system would substitute another family, or when italic is asked of a family with
// no italic face (Qt would slant the upright one).
std::optional<QFont> family(const QString& name, bool italic, double size, QFont::Weight weight);

// The Hebrew face ("Ezra SIL": every vowel point, accent and the maqaf), none when not installed.
std::optional<QString> hebrewFamily();
// `font` (size, weight) in the Hebrew face, for text that is Hebrew: a face that has the letters
// but not all the marks shows boxes, and Qt keeps a run in the first face that has its script.
// Unchanged without the Hebrew face.
QFont withHebrew(QFont font);
// Hebrew letters, points, accents and punctuation (U+0591–U+05F4, U+FB1D–U+FB4F).
bool isHebrew(char32_t c);
bool containsHebrew(const QString& text);

// The reader's family ("readingFont", or "Georgia"): the family as asked, else that family
// upright, else "EB Garamond" as asked, else "Georgia", else the system font (italic when asked).
// Never fails. A chosen family without an italic face thus still wins, set upright.
QFont reading(bool italic, double size, QFont::Weight weight = QFont::Normal);
// Another name for reading(), used by the popovers and the atlas.
inline QFont readingFont(bool italic, double size, QFont::Weight weight = QFont::Normal) {
    return reading(italic, size, weight);
}
// The interface face: "Spectral", else "Source Sans 3", else the system font. Never fails.
QFont ui(double size, QFont::Weight weight = QFont::Normal);
// The upright reading face with lower-case letters set as small capitals.
QFont readingSmallCaps(double size, QFont::Weight weight = QFont::Normal);
// The preference "readingFont" when it is a non-empty text, else "Georgia".
QString readingFamily();

}  // namespace Fonts
}  // namespace DodozadAre
