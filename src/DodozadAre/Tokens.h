#pragma once
#include <QColor>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPalette>
#include <QString>
#include <array>

namespace DodozadAre {

// Light or dark. Qt 6.4 has no colour-scheme API, so the appearance is read off a palette's
// window colour (see Tokens::appearanceOf).
enum class Appearance { light, dark };

// A colour that follows the appearance: a pair of "#rrggbb" texts, the first for a dark
// appearance, the second for every other. It is resolved where it is drawn (or when a built text
// is re-coloured), never frozen at creation, so one value serves both appearances.
struct DynamicColor {
    QString dark;
    QString light;

    QColor resolve(Appearance appearance) const;
    // Resolved for the application's current palette.
    QColor resolve() const;

    bool operator==(const DynamicColor&) const = default;
};
size_t qHash(const DynamicColor& color, size_t seed = 0);

// The palette, speaker colours and type scale of scripture text. Every accessor creates its value
// on first use and then returns the same object.
namespace Tokens {

const DynamicColor& paper();
const DynamicColor& accent();
const DynamicColor& muted();
const DynamicColor& ink();
const DynamicColor& attribution();
const DynamicColor& redLetter();
const DynamicColor& connective();
const DynamicColor& subtle();
const DynamicColor& parenthetical();
const DynamicColor& rule();
const DynamicColor& mapLand();
const DynamicColor& mapBackground();
const DynamicColor& mapWater();
const DynamicColor& marginAccent();
// The atlas's names for two of the map colours.
inline const DynamicColor& mapSea() { return mapBackground(); }
inline const DynamicColor& mapCoastGlow() { return mapWater(); }

// The divine speakers' fixed colours, by reserved key: "christ", "lord_god", "spirit".
const QHash<QString, DynamicColor>& reservedSpeakers();
// The six colours handed to ordinary speakers, in order of use.
const QList<DynamicColor>& speakerRotation();
// The neutral colour of an unknown speaker: a mid gray, a step lighter on dark paper and a step darker
// on light paper so that its text keeps a legible contrast in both.
const DynamicColor& standardGray();

// The type scale, in multiples of the scale unit s = bodySize / 10. The builder and the reading
// view state the values they use where they use them; this list only records the scale.
inline constexpr std::array<double, 30> typeScale = {10, 1.4, 6,   9,  6.4, 7.4, 7.8, 10.5, 30, 6.6,
                                                     7,  10,  9.4, 4,  2,   6,   6,   4,    2,  9,
                                                     4,  12,  14,  26, 9,   7,   11,  11,   3,  5};

// The preferred text width for a body size: 34 × bodySize (476 at 14).
double measure(double bodySize);

// The provider behind every palette colour: the first (dark) text in a dark appearance, else the
// second; the leading character is dropped unconditionally and the rest scanned as hexadecimal
// (leading digits only; no digits gives 0, i.e. black). Alpha is always 1.
QColor resolveHex(Appearance appearance, const QString& dark, const QString& light);

// Dark when the palette's window colour is dark.
Appearance appearanceOf(const QPalette& palette);
// The appearance of the application's palette; light without a GUI application.
Appearance currentAppearance();

}  // namespace Tokens
}  // namespace DodozadAre

Q_DECLARE_METATYPE(DodozadAre::DynamicColor)
