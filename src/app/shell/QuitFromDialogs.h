#pragma once
#include <QObject>

namespace app {

// Ctrl+Q while a modal dialog is up (an export's progress, a prompt) quits as from the window: a
// modal dialog shadows its window's shortcuts, the Quit command's among them, so the key would go
// nowhere until the dialog closed. Installed once on the application; the window's own command
// runs, with its checks for text that cannot be saved.
class QuitFromDialogs : public QObject {
    Q_OBJECT
public:
    explicit QuitFromDialogs(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace app
