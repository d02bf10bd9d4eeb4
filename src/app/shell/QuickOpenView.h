#pragma once
#include "desk/QuickOpenResult.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace desk {
class LayoutController;
}
namespace VaultKit {
class VaultModel;
}
namespace platform {
class Settings;
}

namespace app {

// The quick-open palette: one field for a verse, a note, a Strong's word or a question. A new
// palette is built for every presentation; its rows are recomputed on every keystroke and every
// change of the desk or the vault, never kept.
class QuickOpenView : public QDialog {
    Q_OBJECT
public:
    static constexpr int paletteWidth = 480;
    static constexpr int listHeight = 280;
    static constexpr const char* placeholder = "Go to a verse (John 8:12), a note, or a word\u2026";

    QuickOpenView(desk::LayoutController& controller, VaultKit::VaultModel* vault,
                  platform::Settings& settings, QWidget* parent = nullptr);

    QString query() const;
    int selection() const { return selection_; }
    const QList<desk::QuickOpenResult>& results() const { return results_; }
    QLineEdit* field() const { return field_; }
    QListWidget* list() const { return list_; }
    QLabel* hint() const { return hint_; }

    // Opens the selected row, then closes; with the selection outside the rows nothing happens.
    // (Not QDialog::open, which presents the palette.)
    void openSelected();
    // A click on a row: selects it, then opens.
    void activateRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void recompute();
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
};

}  // namespace app
