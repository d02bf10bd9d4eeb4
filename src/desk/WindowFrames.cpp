#include "desk/WindowFrames.h"

#include "platform/Settings.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace desk::WindowFrames {
namespace {

std::optional<int> wholeNumber(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number != std::floor(number) || std::abs(number) > 1e6) return std::nullopt;
    return int(number);
}

}  // namespace

QRect firstLaunchFrame(const QRect& available) {
    return available.adjusted(firstLaunchInset, firstLaunchInset, -firstLaunchInset, -firstLaunchInset);
}

std::optional<QRect> keptOnScreen(const QRect& frame, const QRect& available) {
    if (available.contains(frame)) return std::nullopt;
    const int w = std::min(frame.width(), available.width());
    const int h = std::min(frame.height(), available.height());
    const int x = std::max(available.x(), std::min(frame.x(), available.x() + available.width() - w));
    const int y = std::max(available.y(), std::min(frame.y(), available.y() + available.height() - h));
    return QRect(x, y, w, h);
}

QRect newWindowFrame(const QRect& from, const QRect& available) {
    // A source filling the area (maximised) leaves no room to step: the new window is made smaller
    // by the offset so that it can stand apart from its source and still lie inside.
    QRect sized = from;
    sized.setWidth(std::min(from.width(), available.width() - newWindowOffset));
    sized.setHeight(std::min(from.height(), available.height() - newWindowOffset));
    QRect frame = sized.translated(newWindowOffset, newWindowOffset);
    if (!available.contains(frame)) frame = sized.translated(-newWindowOffset, -newWindowOffset);
    return keptOnScreen(frame, available).value_or(frame);
}

std::optional<SavedFrame> savedFrame(const platform::Settings& settings) {
    const QVariantMap map = settings.value(geometryKey).toMap();
    const auto x = wholeNumber(map.value("x")), y = wholeNumber(map.value("y"));
    const auto width = wholeNumber(map.value("width")), height = wholeNumber(map.value("height"));
    // Settings are outside input: a frame that is not whole numbers or is too small to use is ignored.
    if (!x || !y || !width || !height || *width < 200 || *height < 150) return std::nullopt;
    return SavedFrame{QRect(*x, *y, *width, *height), map.value("maximized").toBool()};
}

void saveFrame(platform::Settings& settings, const SavedFrame& saved) {
    const QVariantMap map{{"x", saved.frame.x()},
                          {"y", saved.frame.y()},
                          {"width", saved.frame.width()},
                          {"height", saved.frame.height()},
                          {"maximized", saved.maximized}};
    if (settings.value(geometryKey).toMap() != map) settings.setValue(geometryKey, map);
}

}  // namespace desk::WindowFrames
