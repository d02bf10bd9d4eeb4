#pragma once
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;

class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace platform {
class Settings;
}

namespace app {

// The window's sheet for the data modules: one row per module of the table with what is in use, what
// the catalog offers and what is running, the buttons to download, update and remove, and for modules
// made of item packs a list of the packs. Every showing fetches the catalog (cancelled when the sheet
// closes); downloads belong to the catalog and go on after the sheet is closed. Rows are built again
// when the manager's revision, the catalog's entries or digests, or a transfer's phase kind change;
// a progress report only moves the bar of its row.
class ModulesSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 680;
    static constexpr int listMinimumHeight = 320;
    static constexpr int progressWidth = 110;

    ModulesSheet(desk::ModuleManager& manager, modules::ModuleCatalog& catalog, platform::Settings& settings,
                 QWidget* parent = nullptr);
    ~ModulesSheet() override;

    // The module whose removal waits for confirmation, and its open confirmation.
    const std::optional<desk::ModuleManager::Module>& pendingRemoval() const { return pendingRemoval_; }
    QMessageBox* removalConfirmation() const { return confirmation_; }
    const QSet<QString>& expanded() const { return expanded_; }
    QWidget* row(const QString& moduleID) const;

    // Builds every row again from the models.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildHeader();
    QWidget* buildCatalogAddress();
    QScrollArea* buildModuleList();
    QWidget* buildFooter();
    QWidget* makeRow(const desk::ModuleManager::Module& module);
    QWidget* makeItemRow(const modules::ModuleCatalog::Item& item, const modules::ModuleCatalog::Entry& entry,
                         bool installed);
    // The part right of a row by its phase; `idle` gives the actions.
    QWidget* makePhaseGroup(const QString& key, const modules::ModuleCatalog::Phase& phase,
                            const std::function<QWidget*()>& actions);
    QWidget* makeActions(const desk::ModuleManager::Module& module,
                         const modules::ModuleCatalog::Entry* entry, bool external, bool builtIn,
                         const QSet<QString>& present);
    QPushButton* smallButton(const QString& text, const QString& name);
    QLabel* label(const QString& text, double size, const QString& name,
                  QFont::Weight weight = QFont::Normal);
    void updateCatalogStatus();
    void onPhaseChanged(const QString& key);
    void askRemoval(const desk::ModuleManager::Module& module);
    void fetch();
    void applyCatalogAddress();
    // Rows keep the tallest height they had while the sheet is open, so that a row that changes
    // state never moves the button under the pointer.
    void rememberHeights();
    void holdHeight(QWidget* row);
    // "moduleRow.<id>" or "moduleRow.<id>/itemRow.<item>"; empty for any other widget.
    static QString heldKey(const QWidget* row);

    QPointer<desk::ModuleManager> manager_;
    QPointer<modules::ModuleCatalog> catalog_;
    platform::Settings& settings_;
    std::optional<desk::ModuleManager::Module> pendingRemoval_;
    QSet<QString> expanded_;
    QPointer<QMessageBox> confirmation_;
    bool fetchStarted_ = false;

    QLabel* title_;
    QPushButton* done_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QWidget* catalogStatus_;
    QLabel* relaunchNote_;
    QLineEdit* addressField_ = nullptr;
    QLabel* addressProblem_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QHash<QString, int> heldHeights_;
    QMetaObject::Connection refetchAfterCancel_;
    // What each shown transfer's row shows: its phase kind, and the bar and percentage to move.
    struct Shown {
        modules::ModuleCatalog::Phase::Kind kind = modules::ModuleCatalog::Phase::Kind::idle;
        QPointer<QProgressBar> bar;
        QPointer<QLabel> percent;
        QPointer<QLabel> amount;
    };
    QHash<QString, Shown> shown_;
};

}  // namespace app
