/*
 * Keeps one shared sender, created on first use, that turns each post into a signal.
 */
#include "platform/AppNotifications.h"

namespace platform {

AppNotifications& AppNotifications::shared() {
    static AppNotifications instance;
    return instance;
}

void AppNotifications::post(const QString& name, const QVariantMap& userInfo) { emit posted(name, userInfo); }

}  // namespace platform
