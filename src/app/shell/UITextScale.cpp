#include "app/shell/UITextScale.h"

#include "platform/Settings.h"

namespace app {

QString rawValue(UITextScale scale) {
    switch (scale) {
        case UITextScale::standard:
            return "standard";
        case UITextScale::medium:
            return "medium";
        case UITextScale::large:
            return "large";
        case UITextScale::extraLarge:
            return "extraLarge";
    }
    return "standard";
}

std::optional<UITextScale> uiTextScaleFromRaw(const QString& raw) {
    for (UITextScale scale : allUITextScales())
        if (rawValue(scale) == raw) return scale;
    return std::nullopt;
}

QString label(UITextScale scale) {
    switch (scale) {
        case UITextScale::standard:
            return "Standard";
        case UITextScale::medium:
            return "Medium";
        case UITextScale::large:
            return "Large";
        case UITextScale::extraLarge:
            return "Extra Large";
    }
    return "Standard";
}

const QList<UITextScale>& allUITextScales() {
    static const QList<UITextScale> all{UITextScale::standard, UITextScale::medium, UITextScale::large,
                                        UITextScale::extraLarge};
    return all;
}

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

double scaled(double base, UITextScale scale) { return base * factor(scale); }

UITextScale resolveUITextScale(const QString& raw) {
    return uiTextScaleFromRaw(raw).value_or(UITextScale::standard);
}

UITextScale currentUITextScale(const platform::Settings& settings) {
    return resolveUITextScale(settings.stringValue(uiTextScaleKey, "standard"));
}

}  // namespace app
