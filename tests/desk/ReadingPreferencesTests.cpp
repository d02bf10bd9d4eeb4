// The reading preferences as one value read from the settings: the body-size ranges, the text
// style, the reading flow, red letters and the interface text scale.
#include "desk/ReadingPreferences.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using desk::ReaderModel;
using desk::ReadingPreferences;

// The settings are the process-wide ones, so each test needs a temporary home of its own to start
// with nothing stored.
struct ReadingPreferencesTest : ::testing::Test {
    testsupport::TempHome home;
    platform::Settings& settings() { return platform::Settings::standard(); }
};

TEST_F(ReadingPreferencesTest, DefaultsWhenNothingIsStored) {
    // Defaults exist twice, in the struct's initial values and in what read() falls back to, and
    // the two have to agree.
    EXPECT_EQ(ReadingPreferences::read(settings()), ReadingPreferences{});
    const ReadingPreferences prefs = ReadingPreferences::read(settings());
    EXPECT_EQ(prefs.bodySize, 14);
    EXPECT_EQ(prefs.textStyle, ReaderModel::TextStyle::dialogue);
    EXPECT_TRUE(prefs.continuousFlow);
    EXPECT_TRUE(prefs.showRedLetter);
    EXPECT_EQ(prefs.uiTextScale, desk::UITextScale::standard);

    // All five values are moved away from their defaults, so a key that read() ignored would show
    // up as a difference.
    settings().setValue("bodySize", 18.0);
    settings().setValue("textStyle", "traditional");
    settings().setValue("readingFlow", "paged");
    settings().setValue("showRedLetter", false);
    settings().setValue("uiTextScale", "large");
    EXPECT_EQ(ReadingPreferences::read(settings()),
              (ReadingPreferences{18, ReaderModel::TextStyle::traditional, false, false,
                                  desk::UITextScale::large}));
}

TEST_F(ReadingPreferencesTest, BodySizeAsStoredAsLaidOutAndAsStepped) {
    EXPECT_EQ(ReadingPreferences::layoutBodySize(settings()), 14);
    EXPECT_EQ(ReadingPreferences::storedBodySize(settings()), 14);
    // Sizes written elsewhere are read as they are while a text can be laid out at them.
    struct Case {
        double stored, laidOut, asStored;
    } cases[] = {{0, 14, 14},   {9.5, 9.5, 9.5}, {30, 30, 30},
                 {-14, 6, -14}, {1e7, 72, 1e7},  {-1e300, 6, -1e300}};
    // Layout limits a size to 6 … 72, while the stored size comes back unchanged: -14 is laid out
    // at 6 but still reported as -14. Zero is the exception, treated as unset, and gives 14 in
    // both.
    for (const Case& c : cases) {
        settings().setValue("bodySize", c.stored);
        EXPECT_EQ(ReadingPreferences::layoutBodySize(settings()), c.laidOut) << c.stored;
        EXPECT_EQ(ReadingPreferences::storedBodySize(settings()), c.asStored) << c.stored;
    }
    // The commands and the pinch stay within 10 … 28.
    EXPECT_EQ(ReadingPreferences::magnifiedBodySize(0.5, 20), 28);
    // The size is multiplied by 1 plus the magnification and then limited: 14 × 0.5 = 7 becomes
    // 10, and in the line above 20 × 1.5 = 30 becomes 28.
    EXPECT_EQ(ReadingPreferences::magnifiedBodySize(-0.5, 14), 10);
    EXPECT_EQ(ReadingPreferences::steppedBodySize(14, 1), 15);
    EXPECT_EQ(ReadingPreferences::steppedBodySize(28, 1), 28);
    EXPECT_EQ(ReadingPreferences::steppedBodySize(10, -1), 10);
    // The limit applies to the result, so one step down from 40 goes to 28 and not to 39.
    EXPECT_EQ(ReadingPreferences::steppedBodySize(40, -1), 28);
    // NaN compares false with any number, so a plain pair of limit checks would let it through. It
    // has to end at the lower limit.
    EXPECT_EQ(ReadingPreferences::steppedBodySize(std::nan(""), 1), 10);
}

TEST_F(ReadingPreferencesTest, TextStyleFlowAndRedLettersReadOnlyExactValues) {
    // An unknown value is handled differently by the two settings: a flow that is not exactly
    // "continuous" counts as paged, while an unknown text style falls back to dialogue.
    settings().setValue("readingFlow", "Continuous");
    EXPECT_FALSE(ReadingPreferences::continuousFlowOf(settings()));
    settings().setValue("readingFlow", "continuous");
    EXPECT_TRUE(ReadingPreferences::continuousFlowOf(settings()));
    settings().setValue("textStyle", "dialog");
    EXPECT_EQ(ReadingPreferences::textStyleOf(settings()), ReaderModel::TextStyle::dialogue);
    settings().setValue("textStyle", "traditional");
    EXPECT_EQ(ReadingPreferences::textStyleOf(settings()), ReaderModel::TextStyle::traditional);

    EXPECT_TRUE(ReadingPreferences::showRedLetterOf(settings()));  // absent
    struct Case {
        QVariant stored;
        bool expected;
    };
    // Red letters are turned off by a stored boolean false. The text "false" and the number 0 are
    // not booleans and leave them on.
    const Case cases[] = {{false, false}, {true, true}, {QString("false"), true}, {0, true}};
    for (const Case& c : cases) {
        settings().setValue("showRedLetter", c.stored);
        EXPECT_EQ(ReadingPreferences::showRedLetterOf(settings()), c.expected)
            << c.stored.toString().toStdString();
    }
}

}  // namespace
