/*
 * Turns raw settings values into the typed values the reading views use, with a default for what
 * is absent. The text size has two readings: read() takes the layout size, clamped to 6 to 72,
 * while storedBodySize hands back the number unclamped as the base for a step. The step and pinch
 * functions only compute a new size; nothing here writes to the settings.
 */
#include "desk/ReadingPreferences.h"

#include "platform/Settings.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

namespace desk {

ReadingPreferences ReadingPreferences::read(const platform::Settings& settings) {
    ReadingPreferences prefs;
    prefs.bodySize = layoutBodySize(settings);
    prefs.textStyle = textStyleOf(settings);
    prefs.continuousFlow = continuousFlowOf(settings);
    prefs.showRedLetter = showRedLetterOf(settings);
    prefs.uiTextScale = currentUITextScale(settings);
    return prefs;
}

double ReadingPreferences::storedBodySize(const platform::Settings& settings) {
    const double stored = settings.doubleValue(QString::fromLatin1(bodySizeKey), 0);
    return stored == 0 ? defaultBodySize : stored;
}

double ReadingPreferences::layoutBodySize(const platform::Settings& settings) {
    const double size = settings.doubleValue(QString::fromLatin1(bodySizeKey), 0);
    // Unset and 0 both mean the standard size; a value that is not a number cannot size a font.
    if (size == 0 || !std::isfinite(size)) return defaultBodySize;
    // A stored 500 becomes 72, whereas infinity has already become 14 above.
    return std::clamp(size, minLayoutBodySize, maxLayoutBodySize);
}

// From 27 a step of 2 gives 28, and a stored 40 stepped by -1 also lands on 28.
double ReadingPreferences::steppedBodySize(double current, double delta) {
    const double size = current + delta;
    // Written so that a size that is not a number becomes the smallest.
    const double atLeast = size >= minBodySize ? size : minBodySize;
    return atLeast <= maxBodySize ? atLeast : maxBodySize;
}

double ReadingPreferences::magnifiedBodySize(double magnification, double base) {
    // A pinch of 0.5 on 14 gives 21. The constant stands first in std::max, so a product that is
    // not a number yields 10.
    return std::min(maxBodySize, std::max(minBodySize, (magnification + 1) * base));
}

ReaderModel::TextStyle ReadingPreferences::textStyleOf(const platform::Settings& settings) {
    return settings.stringValue(QString::fromLatin1(textStyleKey), QStringLiteral("dialogue")) ==
                   QLatin1String("traditional")
               ? ReaderModel::TextStyle::traditional
               : ReaderModel::TextStyle::dialogue;
}

bool ReadingPreferences::continuousFlowOf(const platform::Settings& settings) {
    // An unknown value turns the flow off, while an unknown text style falls back to its default.
    return settings.stringValue(QString::fromLatin1(readingFlowKey), QStringLiteral("continuous")) ==
           QLatin1String("continuous");
}

bool ReadingPreferences::showRedLetterOf(const platform::Settings& settings) {
    const QVariant value = settings.value(QString::fromLatin1(showRedLetterKey));
    // The type is checked, not converted: toBool would turn a number 0 into false, but here it
    // reads as true.
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

}  // namespace desk
