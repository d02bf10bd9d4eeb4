#pragma once
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {

// The application's notification centre: menu commands and cross-view requests travel as
// named notifications ("quickOpenRequested", "appendToNote", …) posted on the main thread.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications& shared();
    void post(const QString& name, const QVariantMap& userInfo = {});

signals:
    void posted(const QString& name, const QVariantMap& userInfo);
};

}  // namespace platform
