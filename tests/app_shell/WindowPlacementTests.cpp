#include "app/shell/WindowPlacement.h"

#include <gtest/gtest.h>

using app::WindowPlacement::firstLaunchFrame;
using app::WindowPlacement::keptOnScreen;

TEST(WindowPlacement, FirstLaunchFrameIsTheAvailableAreaInsetBy24) {
    EXPECT_EQ(firstLaunchFrame(QRect(0, 0, 1440, 900)), QRect(24, 24, 1392, 852));
    EXPECT_EQ(firstLaunchFrame(QRect(1920, 32, 1280, 1000)), QRect(1944, 56, 1232, 952));
}

TEST(WindowPlacement, KeepsWindowsInsideTheAvailableArea) {
    const QRect available(0, 30, 1440, 870);  // a panel above
    struct Case {
        const char* what;
        QRect frame;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"inside, untouched", QRect(100, 100, 800, 600), std::nullopt},
        {"exactly the area, untouched", available, std::nullopt},
        {"larger both ways gets the area", QRect(-50, 0, 2000, 1200), available},
        {"right part beyond moves left", QRect(1000, 100, 800, 600), QRect(640, 100, 800, 600)},
        {"left edge beyond moves right", QRect(-300, 100, 800, 600), QRect(0, 100, 800, 600)},
        {"top above moves down", QRect(100, 0, 800, 600), QRect(100, 30, 800, 600)},
        {"bottom below moves up", QRect(100, 500, 800, 600), QRect(100, 300, 800, 600)},
        {"taller than the area shrinks and sits at its top", QRect(100, 200, 800, 2000),
         QRect(100, 30, 800, 870)},
        {"half off-screen at the bottom right", QRect(1040, 600, 800, 600), QRect(640, 300, 800, 600)},
    };
    for (const Case& c : cases) EXPECT_EQ(keptOnScreen(c.frame, available), c.expected) << c.what;
}

TEST(WindowPlacement, ANewWindowStandsOffsetFromItsSource) {
    using app::WindowPlacement::newWindowFrame;
    const QRect available(0, 30, 1440, 870);
    EXPECT_EQ(newWindowFrame(QRect(100, 100, 800, 600), available), QRect(128, 128, 800, 600));
    // Against the bottom right it steps up and left instead of landing on its source.
    EXPECT_EQ(newWindowFrame(QRect(640, 300, 800, 600), available), QRect(612, 272, 800, 600));
    // A source as large as the area (maximised): the new one is smaller by the offset and stands
    // offset inside the area, not over its source.
    EXPECT_EQ(newWindowFrame(available, available), QRect(28, 58, 1412, 842));
    // As wide as the area but not as high: only the width gives way.
    EXPECT_EQ(newWindowFrame(QRect(0, 30, 1440, 600), available), QRect(28, 58, 1412, 600));
}
