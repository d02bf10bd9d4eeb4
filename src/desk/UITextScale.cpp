/*
 * Maps the interface text scales to their stored text, picker label and size factor, and reads the
 * current scale from the settings. A stored text is compared with the raw value of each listed
 * scale, and one that matches none ends as standard. The scale found this way then multiplies a
 * view's base size.
 */
#include "desk/UITextScale.h"

#include "platform/Settings.h"

namespace desk {

QString rawValue(UITextScale scale) {
    switch (scale) {
        case UITextScale::standard:
            return QStringLiteral("standard");
        case UITextScale::medium:
            return QStringLiteral("medium");
        case UITextScale::large:
            return QStringLiteral("large");
        case UITextScale::extraLarge:
            return QStringLiteral("extraLarge");
    }
    // Reached only by a value outside the enumerators, which is then treated as standard, as in
    // the other switches here.
    return QStringLiteral("standard");
}

std::optional<UITextScale> uiTextScaleFromRaw(const QString& raw) {
    // Searching through rawValue keeps one table for both directions. The match is exact, letter
    // case included.
    for (UITextScale scale : allUITextScales())
        if (rawValue(scale) == raw) return scale;
    return std::nullopt;
}

UITextScale resolveUITextScale(const QString& raw) {
    return uiTextScaleFromRaw(raw).value_or(UITextScale::standard);
}

QString label(UITextScale scale) {
    switch (scale) {
        case UITextScale::standard:
            return QStringLiteral("Standard");
        case UITextScale::medium:
            return QStringLiteral("Medium");
        case UITextScale::large:
            return QStringLiteral("Large");
        case UITextScale::extraLarge:
            return QStringLiteral("Extra Large");
    }
    return QStringLiteral("Standard");
}

const QList<UITextScale>& allUITextScales() {
    // uiTextScaleFromRaw finds only scales listed here, so a new enumerator missing from this list
    // could be saved but would be read back as standard.
    static const QList<UITextScale> all{UITextScale::standard, UITextScale::medium, UITextScale::large,
                                        UITextScale::extraLarge};
    return all;
}

// The result is not rounded: a base of 10 at large gives 12.5.
double scaled(double base, UITextScale scale) { return base * factor(scale); }

double factor(UITextScale scale) {
    switch (scale) {
        case UITextScale::standard:
            return 1.0;
        case UITextScale::medium:
            return 1.12;
        case UITextScale::large:
            return 1.25;
        case UITextScale::extraLarge:
            return 1.4;
    }
    return 1.0;
}

UITextScale currentUITextScale(const platform::Settings& settings) {
    const QVariant value = settings.value(QString::fromLatin1(uiTextScaleKey));
    // Only a value held as a string is read; a number or list counts as standard without being
    // converted to text first.
    if (value.typeId() != QMetaType::QString) return UITextScale::standard;
    return resolveUITextScale(value.toString());
}

}  // namespace desk
