/*
 * Holds the colour pairs for text, maps and speakers and turns a pair into a QColor.
 * DynamicColor::resolve() asks currentAppearance(), which reads the application palette's window
 * colour; resolveHex() then picks one of the two texts, and scanHex() turns its digits into a
 * number that is split into three channels. No QColor is cached, so a palette change shows at the
 * next resolve.
 */
#include "DodozadAre/Tokens.h"

#include <QGuiApplication>
#include <QHashFunctions>

namespace DodozadAre {

QColor DynamicColor::resolve(Appearance appearance) const {
    return Tokens::resolveHex(appearance, dark, light);
}

QColor DynamicColor::resolve() const { return resolve(Tokens::currentAppearance()); }

// Hashes the same two texts that operator== compares, so equal pairs hash alike. Comparison is by
// spelling: "#D9A66F" and "#d9a66f" are different keys though they resolve to the same colour.
size_t qHash(const DynamicColor& color, size_t seed) { return qHashMulti(seed, color.dark, color.light); }

namespace Tokens {

#define TOKEN(name, darkHex, lightHex)                      \
    const DynamicColor& name() {                            \
        static const DynamicColor value{darkHex, lightHex}; \
        return value;                                       \
    }

// The dark text comes first here, while the Appearance enum lists light first.
TOKEN(paper, "#1b1917", "#FBF9F5")
TOKEN(accent, "#D9A66F", "#2E4057")
TOKEN(muted, "#98908a", "#4F6175")
TOKEN(ink, "#e6e1da", "#26313C")
TOKEN(attribution, "#bdb9b3", "#46586B")
TOKEN(redLetter, "#e26e65", "#a3201c")
TOKEN(connective, "#b3a88f", "#5b6d82")
TOKEN(subtle, "#a49a89", "#5b6d82")
TOKEN(parenthetical, "#c4bcaf", "#445462")
TOKEN(rule, "#57503f", "#CFDCE4")
TOKEN(mapLand, "#2a241b", "#f6f0e4")
TOKEN(mapBackground, "#111b27", "#bfd2df")
TOKEN(mapWater, "#8ea4bc", "#ffffff")
TOKEN(marginAccent, "#D9A66F", "#a65432")
TOKEN(standardGray, "#919191", "#6b6b6b")

#undef TOKEN

const QHash<QString, DynamicColor>& reservedSpeakers() {
    static const QHash<QString, DynamicColor> value = {
        {"christ", {"#e46d65", "#c0271f"}},
        {"lord_god", {"#c99a63", "#8e6139"}},
        {"spirit", {"#5aabb8", "#2b7480"}},
    };
    return value;
}

const QList<DynamicColor>& speakerRotation() {
    static const QList<DynamicColor> value = {
        {"#7a92b8", "#3c5a88"}, {"#87ad91", "#507358"}, {"#ad869f", "#7a4a6b"},
        {"#ad89c6", "#8559a4"}, {"#c7a65e", "#82672d"}, {"#5f9f7e", "#2f6f4f"},
    };
    return value;
}

double measure(double bodySize) { return 34 * bodySize; }

namespace {
// Scans leading hexadecimal digits (after optional blanks and an optional "0x"); 0 when there are
// none, the largest 32-bit value on overflow.
quint32 scanHex(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0) break;
        if (!overflow) value = value * 16 + quint64(digit);
        // Once set, the flag stops value from growing, so the 64-bit number cannot wrap however
        // many digits follow; they are still read but no longer counted.
        if (value > 0xFFFFFFFFu) overflow = true;
    }
    return overflow ? 0xFFFFFFFFu : quint32(value);
}
}  // namespace

QColor resolveHex(Appearance appearance, const QString& dark, const QString& light) {
    const QString& chosen = appearance == Appearance::dark ? dark : light;
    const quint32 value = scanHex(QStringView(chosen).mid(chosen.isEmpty() ? 0 : 1));
    // "#1b1917" scans as 0x1b1917 and gives 27, 25, 23. With eight digits the top byte falls away,
    // and an overflow gives white.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

Appearance appearanceOf(const QPalette& palette) {
    // A lightness of exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

Appearance currentAppearance() {
    // Only a QGuiApplication has a palette; a missing or core-only application casts to null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Appearance::light;
    return appearanceOf(QGuiApplication::palette());
}

}  // namespace Tokens
}  // namespace DodozadAre
