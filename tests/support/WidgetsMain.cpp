#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>

// Widget suites: a QApplication (CTest runs them on the offscreen platform, or under Xvfb). CTest
// lists the tests before it sets their environment, so without a display the listing run needs
// the offscreen platform too.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installFixtureCanon();
    return RUN_ALL_TESTS();
}
