/*
 * Checks how colours are picked and parsed for light and dark appearance, and how a reading font
 * is chosen from the stored setting, the installed families and the bundled faces. The Tokens
 * tests need no fixture, though one swaps the application palette and puts it back. The FontsTest
 * cases share one registration of the bundled fonts, and two of them write the readingFont setting
 * before asking Fonts for the result.
 */
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

using namespace DodozadAre;

TEST(Tokens, ResolveHexPicksThePairMemberForTheAppearance) {
    EXPECT_EQ(Tokens::resolveHex(Appearance::dark, "#1b1917", "#FBF9F5"), QColor(0x1b, 0x19, 0x17));
    EXPECT_EQ(Tokens::resolveHex(Appearance::light, "#1b1917", "#FBF9F5"), QColor(0xFB, 0xF9, 0xF5));
    EXPECT_EQ(Tokens::paper().resolve(Appearance::light), QColor("#FBF9F5"));
    EXPECT_EQ(Tokens::ink().resolve(Appearance::dark), QColor("#e6e1da"));
}

TEST(Tokens, ResolveHexScansLikeTheDesignSays) {
    struct Case {
        QString text;
        QColor expected;
    };
    // The digits form one number whose lowest byte is blue, so "#12" reads as 0x000012 and gives
    // (0, 0, 18).
    const Case cases[] = {
        {"#zzzzzz", QColor(0, 0, 0)},      // nothing scans: black
        {"", QColor(0, 0, 0)},             // nothing at all
        {"x00ff00", QColor(0, 255, 0)},    // the first character is dropped whatever it is
        {"#12", QColor(0, 0, 0x12)},       // a short value fills from blue up
        {"#0000ffzz", QColor(0, 0, 255)},  // trailing junk ends the scan
        {"#0x00ff00", QColor(0, 255, 0)},  // a 0x prefix is accepted
    };
    for (const Case& c : cases) {
        // The light appearance selects the last argument. The dark one is white, which no case
        // expects, so picking the wrong member would fail each row.
        const QColor color = Tokens::resolveHex(Appearance::light, "#ffffff", c.text);
        EXPECT_EQ(color, c.expected) << c.text.toStdString();
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(Tokens, PaletteShapeAndAliases) {
    EXPECT_EQ(&Tokens::paper(), &Tokens::paper());  // created once
    EXPECT_EQ(Tokens::reservedSpeakers().size(), 3);
    EXPECT_EQ(Tokens::reservedSpeakers()["lord_god"], (DynamicColor{"#c99a63", "#8e6139"}));
    // Asserted rather than expected, because index 5 below needs six entries.
    ASSERT_EQ(Tokens::speakerRotation().size(), 6);
    EXPECT_EQ(Tokens::speakerRotation()[5], (DynamicColor{"#5f9f7e", "#2f6f4f"}));
    // Comparing addresses shows that the two names share one object, not merely equal values.
    EXPECT_EQ(&Tokens::mapSea(), &Tokens::mapBackground());
    EXPECT_EQ(&Tokens::mapCoastGlow(), &Tokens::mapWater());
    EXPECT_EQ(Tokens::marginAccent().light, "#a65432");
    // The measure is 34 times the size: 14 * 34 = 476 and 10 * 34 = 340.
    EXPECT_DOUBLE_EQ(Tokens::measure(14), 476);
    EXPECT_DOUBLE_EQ(Tokens::measure(10), 340);
}

TEST(Tokens, AppearanceFollowsThePaletteWindowColour) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor("#202020"));
    QPalette light;
    light.setColor(QPalette::Window, QColor("#efefef"));
    EXPECT_EQ(Tokens::appearanceOf(dark), Appearance::dark);
    EXPECT_EQ(Tokens::appearanceOf(light), Appearance::light);

    // The palette belongs to the whole application, so it is saved and restored for later tests.
    // The checks between do not abort, so the restore is reached even when they fail.
    const QPalette saved = QGuiApplication::palette();
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(Tokens::currentAppearance(), Appearance::dark);
    EXPECT_EQ(Tokens::accent().resolve(), QColor("#D9A66F"));
    QGuiApplication::setPalette(saved);
}

class FontsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, which lets every FontsTest case rely on the
    // bundled families.
    static void SetUpTestSuite() { registered = Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    static inline int registered = 0;
    testsupport::TempHome home;
};

TEST_F(FontsTest, BundledGaramondIsRegistered) {
    EXPECT_EQ(registered, 4);  // EB Garamond Regular, Italic, Bold; Ezra SIL for Hebrew
    EXPECT_TRUE(Fonts::family("EB Garamond", false, 14, QFont::Normal));
    EXPECT_TRUE(Fonts::family("EB Garamond", true, 14, QFont::Normal));
    EXPECT_EQ(Fonts::registerBundledFonts(home.path()), 0);  // no Fonts folder: nothing
}

TEST_F(FontsTest, FamilyMissesAnUninstalledOrSubstitutedFamily) {
    EXPECT_FALSE(Fonts::family("No Such Family Anywhere", false, 14, QFont::Normal));
    EXPECT_FALSE(Fonts::family("", false, 14, QFont::Normal));
    // Italic and DemiBold are asked for together to show that both survive in the returned font.
    const auto font = Fonts::family("EB Garamond", true, 14, QFont::DemiBold);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->italic());
    EXPECT_EQ(font->weight(), QFont::DemiBold);
    // At 96 pixels and 72 points to the inch, 14 * 72 / 96 = 10.5.
    EXPECT_DOUBLE_EQ(font->pointSizeF(), 10.5);  // 14 design points are 14 px
}

TEST_F(FontsTest, ReadingFaceFallsBackAlongTheChain) {
    EXPECT_EQ(Fonts::readingFamily(), "Georgia");
    auto& settings = platform::Settings::standard();
    // A stored number must not turn into a family name such as "12".
    settings.setValue("readingFont", 12);  // not a text: the default
    EXPECT_EQ(Fonts::readingFamily(), "Georgia");

    // An uninstalled family falls to EB Garamond, italic kept; Georgia (not on this system unless
    // installed) would come first only if it were the chosen family.
    settings.setValue("readingFont", "No Such Family Anywhere");
    const QFont italic = Fonts::reading(true, 14, QFont::Normal);
    // QFontInfo reports the face Qt really matched, while QFont::family() only repeats the
    // requested name.
    EXPECT_EQ(QFontInfo(italic).family(), "EB Garamond");
    EXPECT_TRUE(QFontInfo(italic).italic());
    EXPECT_EQ(Fonts::readingFont(false, 14).family(), "EB Garamond");
}

TEST_F(FontsTest, ChosenFamilyWithoutItalicWinsUpright) {
    QString upright;
    // Looks for an installed family with no italic style, since which ones exist depends on the
    // machine.
    for (const QString& name : QFontDatabase::families()) {
        bool hasItalic = false;
        for (const QString& style : QFontDatabase::styles(name))
            hasItalic |= QFontDatabase::italic(name, style);
        // The last condition drops names that Qt would answer with another family, because
        // Fonts::family rejects substitutes.
        if (!hasItalic && !QFontDatabase::isPrivateFamily(name) && QFontInfo(QFont(name)).family() == name) {
            upright = name;
            break;
        }
    }
    if (upright.isEmpty()) GTEST_SKIP() << "every installed family has an italic face";
    platform::Settings::standard().setValue("readingFont", upright);
    // The italic lookup comes back empty, so reading() has to retry the chosen family upright
    // before moving on to EB Garamond.
    EXPECT_FALSE(Fonts::family(upright, true, 14, QFont::Normal));
    const QFont font = Fonts::reading(true, 14, QFont::Normal);
    EXPECT_EQ(font.family(), upright);
    EXPECT_FALSE(font.italic());
}

TEST_F(FontsTest, InterfaceAndSmallCapitalFacesNeverFail) {
    const QFont ui = Fonts::ui(8.4, QFont::DemiBold);
    EXPECT_DOUBLE_EQ(ui.pointSizeF(), Fonts::qtPointSize(8.4));
    EXPECT_EQ(ui.weight(), QFont::DemiBold);
    const QFont caps = Fonts::readingSmallCaps(14, QFont::DemiBold);
    EXPECT_EQ(caps.capitalization(), QFont::SmallCaps);
    EXPECT_FALSE(caps.italic());
}
