#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace desk {
class SessionModel;
}
namespace platform {
class Settings;
}

namespace app {

// Asks for an optional closing note and ends the active session. Return in the note ends the session
// (the sheet's default action); Shift+Return starts a new line. Each presentation starts with an
// empty note; Cancel (or Escape) leaves the session running and drops what was typed.
class SessionEndSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 380;

    SessionEndSheet(desk::SessionModel& sessions, platform::Settings& settings, QWidget* parent = nullptr);

    QString note() const;
    void cancel();
    void endSession();
    // Re-reads the model and the text scale.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitNoteField();

    QPointer<desk::SessionModel> sessions_;
    platform::Settings& settings_;
    QLabel* title_;
    QLabel* started_;
    QPlainTextEdit* note_;
    QPushButton* cancelButton_;
    QPushButton* endButton_;
};

}  // namespace app
