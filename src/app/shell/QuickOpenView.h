#pragma once
#include "desk/QuickOpenResult.h"

#include <QDialog>
#include <QList>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace desk {
class LayoutController;
class QuickOpenRunner;
}  // namespace desk
namespace VaultKit {
class VaultModel;
}
namespace platform {
class Settings;
}

namespace app {

// The quick-open palette: one field for a verse, a note, a Strong's word or a question. A new
// palette is built for every presentation; its rows are recomputed after a pause in typing and on
// every change of the desk or the vault, never kept. The corpus rows are found off the window's
// thread (a newer query supersedes an older one) and the list shows the last rows until the new ones
// arrive; Return with a query still pending finds its rows at once, so it opens what was typed.
class QuickOpenView : public QDialog {
    Q_OBJECT
public:
    static constexpr int paletteWidth = 480;
    static constexpr int listHeight = 280;
    // The pause after the last key before the rows are looked for.
    static constexpr int debounceMs = 90;
    static constexpr const char* placeholder = "Go to a verse (John 8:12), a note, or a word\u2026";

    QuickOpenView(desk::LayoutController& controller, VaultKit::VaultModel* vault,
                  platform::Settings& settings, QWidget* parent = nullptr);
    ~QuickOpenView() override;

    QString query() const;
    int selection() const { return selection_; }
    const QList<desk::QuickOpenResult>& results() const { return results_; }
    QLineEdit* field() const { return field_; }
    QListWidget* list() const { return list_; }
    QLabel* hint() const { return hint_; }
    // True while the rows shown are not yet those of the field's text.
    bool pending() const { return pending_; }
    // Finds the rows of the field's text now, on this thread (Return, and a pending query's last word).
    void settle();

    // Opens the selected row, then closes; with the selection outside the rows nothing happens.
    // (Not QDialog::open, which presents the palette.)
    void openSelected();
    // A click on a row: selects it, then opens.
    void activateRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Over the top of its window, centred across it.
    void placeInWindow();
    void recompute();
    void schedule();
    void ask();
    void corpusArrived(quint64 ticket, const QString& query, const desk::QuickOpen::CorpusRows& rows);
    void rebuildList();
    void setSelection(int selection);
    void paintSelection();
    QWidget* rowWidget(const desk::QuickOpenResult& result) const;
    double scaled(double base) const;

    desk::LayoutController& controller_;
    VaultKit::VaultModel* vault_;
    platform::Settings& settings_;
    QLineEdit* field_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QList<desk::QuickOpenResult> results_;
    int selection_ = 0;
    QTimer debounce_;
    std::unique_ptr<desk::QuickOpenRunner> runner_;
    quint64 awaited_ = 0;  // the runner's ticket whose rows are awaited, 0 for none
    bool pending_ = false;
    bool watchingClicks_ = false;
};

}  // namespace app
