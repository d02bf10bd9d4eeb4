/*
 * Checks how the interface text size is read from settings and applied to base font sizes. A
 * scale's raw text must convert back to the same scale, and other text or a missing or non-text
 * setting resolves to standard. The resolved scale then multiplies a base size.
 */
#include "desk/UITextScale.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace desk;

TEST(UITextScale, RawValuesAreExact) {
    for (UITextScale scale : allUITextScales()) EXPECT_EQ(uiTextScaleFromRaw(rawValue(scale)), scale);
    // Matching is exact: a different case, an abbreviation or a trailing blank is refused, not
    // corrected.
    for (const char* other : {"Large", "xl", "", "standard ", "EXTRALARGE"}) {
        EXPECT_FALSE(uiTextScaleFromRaw(other).has_value()) << other;
        EXPECT_EQ(resolveUITextScale(other), UITextScale::standard) << other;
    }
    EXPECT_EQ(label(UITextScale::extraLarge), "Extra Large");
}

TEST(UITextScale, ScalesBaseSizes) {
    struct Case {
        double base;
        double standard, medium, large, extraLarge;
    };
    // The factors are 1, 1.12, 1.25 and 1.4, without rounding to whole sizes: 14 gives 15.68, 17.5
    // and 19.6.
    const Case cases[] = {
        {5, 5, 5.6, 6.25, 7}, {8, 8, 8.96, 10, 11.2}, {12, 12, 13.44, 15, 16.8}, {14, 14, 15.68, 17.5, 19.6}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(scaled(c.base, UITextScale::standard), c.standard);
        EXPECT_DOUBLE_EQ(scaled(c.base, UITextScale::medium), c.medium);
        EXPECT_DOUBLE_EQ(scaled(c.base, UITextScale::large), c.large);
        EXPECT_DOUBLE_EQ(scaled(c.base, UITextScale::extraLarge), c.extraLarge);
    }
    EXPECT_DOUBLE_EQ(scaled(14, UITextScale::extraLarge), 19.6);
}

TEST(UITextScale, MissingOrUnknownSettingIsStandard) {
    QTemporaryDir dir;
    platform::Settings settings(dir.path() + "/settings.json");
    EXPECT_EQ(currentUITextScale(settings), UITextScale::standard);
    settings.setValue(uiTextScaleKey, "Large");
    EXPECT_EQ(currentUITextScale(settings), UITextScale::standard);
    settings.setValue(uiTextScaleKey, 3);
    EXPECT_EQ(currentUITextScale(settings), UITextScale::standard);
    settings.setValue(uiTextScaleKey, "medium");
    EXPECT_EQ(currentUITextScale(settings), UITextScale::medium);
}
