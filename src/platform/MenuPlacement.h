#pragma once
#include <QObject>

namespace platform {

// The application's popup menus (a button's menu, a context menu), as they are shown: they read left
// to right whatever the direction of the button that opens them, take the text size of the window
// they open from (menus of the menu bar keep the system's), and open inside that window, moved in
// from an edge they would hang over. Installed once on the application, for as long as it lives.
class MenuPlacement : public QObject {
    Q_OBJECT
public:
    explicit MenuPlacement(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform
