/*
 * Turns the interface text scale into what views need: a picker label, the list of choices, a
 * multiplied size, and a scale read from raw text.
 */
#include "app/shell/UITextScale.h"

namespace app {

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
    // Reached only by a value outside the four cases, such as a cast integer.
    return "Standard";
}

const QList<UITextScale>& allUITextScales() {
    static const QList<UITextScale> all{UITextScale::standard, UITextScale::medium, UITextScale::large,
                                        UITextScale::extraLarge};
    return all;
}

double scaled(double base, UITextScale scale) { return base * factor(scale); }

UITextScale resolveUITextScale(const QString& raw) {
    return uiTextScaleFromRaw(raw).value_or(UITextScale::standard);
}

}  // namespace app
