#pragma once
#include "corpus/SessionStore.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace desk {
class SessionModel;
}
namespace platform {
class Settings;
}

namespace app {

// Lists the 30 most recent sessions, newest first, read from the store each time the sheet is shown,
// and returns the desk to the layout any of them began with. Resume restores the layout only: the
// active session, if any, continues.
class SessionHistorySheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 460;
    static constexpr int sheetHeight = 380;
    static constexpr int listLimit = 30;
    static constexpr int noteLines = 2;

    SessionHistorySheet(desk::SessionModel& sessions, platform::Settings& settings,
                        QWidget* parent = nullptr);

    void close();
    void resume(const corpus::StudySession& session);
    // Re-reads the store and the text scale and rebuilds the rows.
    void refresh();
    // The sessions the list shows, newest first.
    const QList<corpus::StudySession>& shownSessions() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeRow(const corpus::StudySession& session, double now);

    QPointer<desk::SessionModel> sessions_;
    platform::Settings& settings_;
    QLabel* title_;
    QPushButton* doneButton_;
    QScrollArea* scroll_;
    QList<corpus::StudySession> shown_;
};

}  // namespace app
