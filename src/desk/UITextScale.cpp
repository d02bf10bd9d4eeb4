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
    return QStringLiteral("standard");
}

std::optional<UITextScale> uiTextScaleFromRaw(const QString& raw) {
    for (UITextScale scale :
         {UITextScale::standard, UITextScale::medium, UITextScale::large, UITextScale::extraLarge})
        if (rawValue(scale) == raw) return scale;
    return std::nullopt;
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

UITextScale currentUITextScale(const platform::Settings& settings) {
    const QVariant value = settings.value(QString::fromLatin1(uiTextScaleKey));
    if (value.typeId() != QMetaType::QString) return UITextScale::standard;
    return uiTextScaleFromRaw(value.toString()).value_or(UITextScale::standard);
}

}  // namespace desk
