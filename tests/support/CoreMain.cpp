#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

// Headless suites: a QCoreApplication so timers, signals and QObject models work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::installFixtureCanon();
    return RUN_ALL_TESTS();
}
