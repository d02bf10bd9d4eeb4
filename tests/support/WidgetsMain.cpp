#include <QApplication>
#include <gtest/gtest.h>

// Widget suites: a QApplication (CTest runs them on the offscreen platform, or under Xvfb).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
