// Every colour that draws text or a symbol reads against the surfaces it is drawn on, in both
// appearances, at the contrast of WCAG AA for normal text (4.5:1).
#include "DodozadAre/Tokens.h"
#include "platform/AppearanceChoice.h"
#include "platform/DarkPalette.h"

#include <gtest/gtest.h>
#include <QPalette>
#include <cmath>

using DodozadAre::Appearance;
using DodozadAre::DynamicColor;
namespace Tokens = DodozadAre::Tokens;

namespace {

// Follows the WCAG definition: each sRGB channel, from 0 to 1, is made linear, by a plain division
// for the darkest values and a power curve above 0.03928, then weighted. The weights add up to 1,
// so black gives 0 and white gives 1.
double relativeLuminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// A translucent text colour as it shows over the surface.
QColor over(const QColor& text, const QColor& surface) {
    // Alpha blending per channel: at alpha 1 the text colour comes back unchanged, at alpha 0 the
    // surface does. The surface's own alpha is not read, so it has to be opaque for the result to
    // match the screen.
    const double a = text.alphaF();
    return QColor::fromRgbF(float(text.redF() * a + surface.redF() * (1 - a)),
                            float(text.greenF() * a + surface.greenF() * (1 - a)),
                            float(text.blueF() * a + surface.blueF() * (1 - a)));
}

// The ratio runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05). Max
// and min put the lighter one on top, so light text on dark counts the same as the reverse. The
// order of the arguments still matters, because only the first is blended over the other.
double contrast(const QColor& text, const QColor& surface) {
    const double x = relativeLuminance(over(text, surface)), y = relativeLuminance(surface);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour stays unresolved, so one entry serves both the light and the dark surfaces; the name
// is used only in failure messages.
struct Ink {
    const char* name;
    DynamicColor color;
};

QList<Ink> inks() {
    QList<Ink> all = {
        {"accent", Tokens::accent()},
        {"muted", Tokens::muted()},
        {"ink", Tokens::ink()},
        {"attribution", Tokens::attribution()},
        {"redLetter", Tokens::redLetter()},
        {"connective", Tokens::connective()},
        {"subtle", Tokens::subtle()},
        {"parenthetical", Tokens::parenthetical()},
        {"marginAccent", Tokens::marginAccent()},
        {"standardGray", Tokens::standardGray()},
    };
    for (const char* key : {"christ", "lord_god", "spirit"})
        all.append({key, Tokens::reservedSpeakers()[key]});
    // These entries share one name, so a failure tells them apart only by the hex colour printed
    // beside it.
    for (const DynamicColor& speaker : Tokens::speakerRotation()) all.append({"speaker rotation", speaker});
    return all;
}

}  // namespace

TEST(TokenContrast, TextColoursReadOnTheirSurfacesInBothAppearances) {
    struct Surface {
        Appearance appearance;
        const char* name;
        QColor color;
    };
    const QPalette light = platform::lightPalette(), dark = platform::darkPalette();
    const Surface surfaces[] = {
        {Appearance::light, "paper", Tokens::paper().resolve(Appearance::light)},
        {Appearance::light, "window", light.color(QPalette::Window)},
        {Appearance::light, "base", light.color(QPalette::Base)},
        {Appearance::dark, "paper", Tokens::paper().resolve(Appearance::dark)},
        {Appearance::dark, "window", dark.color(QPalette::Window)},
        {Appearance::dark, "base", dark.color(QPalette::Base)},
        {Appearance::dark, "button", dark.color(QPalette::Button)},
    };
    for (const Surface& surface : surfaces)
        for (const Ink& ink : inks()) {
            // Resolved in the surface's own appearance, so a light ink is never measured on a dark
            // surface. The hex name printed on failure leaves out alpha, while the contrast takes
            // it into account.
            const QColor text = ink.color.resolve(surface.appearance);
            EXPECT_GE(contrast(text, surface.color), 4.5)
                << ink.name << " " << qPrintable(text.name()) << " on the "
                << (surface.appearance == Appearance::dark ? "dark " : "light ") << surface.name << " "
                << qPrintable(surface.color.name());
        }
}

TEST(TokenContrast, PaletteTextAndSelectionsRead) {
    // The palettes' own text roles, and selected text on the accent that the window puts in the
    // highlight (the page colour of the appearance).
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QPalette palette =
            appearance == Appearance::dark ? platform::darkPalette() : platform::lightPalette();
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        EXPECT_GE(contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5);
        // Placeholder text is measured on the window colour, not on the base colour used for
        // ordinary text.
        EXPECT_GE(contrast(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Window)), 4.5);
        EXPECT_GE(contrast(Tokens::paper().resolve(appearance), Tokens::accent().resolve(appearance)), 4.5);
    }
}
