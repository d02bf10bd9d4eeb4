#include "platform/RasterWarmUp.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace platform {

RasterWarmUp::RasterWarmUp()
    : thread_([] {
          // Tall enough for the engine to split it over every helper, narrow enough to cost
          // nothing else.
          QImage image(16, 1024, QImage::Format_ARGB32_Premultiplied);
          QLinearGradient gradient(0, 0, 16, 0);
          gradient.setColorAt(0, Qt::white);
          gradient.setColorAt(1, Qt::black);
          QPainter painter(&image);
          painter.fillRect(image.rect(), gradient);
      }) {}

RasterWarmUp::~RasterWarmUp() { thread_.join(); }

}  // namespace platform
