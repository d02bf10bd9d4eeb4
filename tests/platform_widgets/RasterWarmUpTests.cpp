#include "platform/RasterWarmUp.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

qsizetype threadCount() { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

// A scroll bar's groove: narrow, the height of a window, drawn with a gradient.
void paintGroove() {
    QImage image(14, 800, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, 14, 0);
    gradient.setColorAt(0, Qt::lightGray);
    gradient.setColorAt(1, Qt::gray);
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
}

}  // namespace

// The raster engine's helper threads are started by the warm-up: the window thread's first tall
// fill finds them waiting and starts none of its own.
TEST(RasterWarmUpTest, TheFirstTallFillOnTheWindowThreadStartsNoThread) {
    { platform::RasterWarmUp warmUp; }
    const qsizetype before = threadCount();
    ASSERT_GT(before, 1);  // the helpers, still there
    paintGroove();
    EXPECT_EQ(threadCount(), before);
}
