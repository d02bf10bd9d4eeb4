#include "platform/RasterWarmUp.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>

namespace {

QStringList threads() { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

qsizetype threadCount() { return threads().size(); }

// Waits (two seconds at most) until every thread but this one sleeps: the warm-up's helpers have
// gone back to waiting for work, as they long have by the time a window first paints. One still
// finishing its part would make the pool start another for the next fill.
void waitForOtherThreadsToSleep() {
    const QString self = QString::number(gettid());
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        bool allAsleep = true;
        for (const QString& tid : threads()) {
            if (tid == self) continue;
            QFile stat("/proc/self/task/" + tid + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            const qsizetype name = text.lastIndexOf(')');
            if (name >= 0 && name + 2 < text.size() && text.at(name + 2) != 'S') allAsleep = false;
        }
        if (allAsleep) return;
        QThread::msleep(2);
    }
}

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
    waitForOtherThreadsToSleep();
    const qsizetype before = threadCount();
    ASSERT_GT(before, 1);  // the helpers, still there
    paintGroove();
    EXPECT_EQ(threadCount(), before);
}
