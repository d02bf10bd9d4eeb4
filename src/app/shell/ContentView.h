#pragma once
#include "app/panes/PaneDropDelegate.h"
#include "app/shell/ReadingFontChoices.h"
#include "desk/UITextScale.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QUrl;

namespace VaultKit {
class VaultModel;
}  // namespace VaultKit

namespace desk {
class LayoutController;
class ReaderModel;
class SessionModel;
}  // namespace desk

namespace platform {
class Settings;
class Updater;
}  // namespace platform

namespace app {

class ChainChip;
class ModuleRail;
class SessionChip;

// The application's notification names (posted through platform::AppNotifications).
namespace notification {
inline constexpr const char* quickOpenRequested = "quickOpenRequested";
inline constexpr const char* showSessionHistory = "showSessionHistory";
inline constexpr const char* endSessionRequested = "endSessionRequested";
inline constexpr const char* manageModulesRequested = "manageModulesRequested";
inline constexpr const char* toggleModuleRail = "toggleModuleRail";
inline constexpr const char* insertVerseRequested = "insertVerseRequested";
inline constexpr const char* exportNoteRequested = "exportNoteRequested";
inline constexpr const char* appendToNote = "appendToNote";
inline constexpr const char* paneDropFinished = PaneDropDelegate::finishedNotification;
}  // namespace notification

// The root content of one study window: the module rail and the detail (the pane tree with the
// chapter notes panel beside it while "showNotes" is on), the window title that follows the reader,
// the toolbar, and the four application-wide sheets. Several windows may exist; each has its own
// view state over the application's shared models, which it observes and never owns.
//
// Slots that later views fill: the pane tree (setPaneTreeView), the module rail (setModuleRailView),
// the notes panel (setNotesPanelFactory), the passage navigator (setPassageNavigator), the toolbar
// chips (chipsSlot) and each sheet (setSheetFactory). Until then each shows a plain stand-in.
class ContentView : public QMainWindow {
    Q_OBJECT
public:
    enum class Columns { all, detailOnly };
    enum class Sheet { quickOpen, endSession, history, modules };

    struct Models {
        desk::ReaderModel* reader = nullptr;
        VaultKit::VaultModel* vault = nullptr;
        desk::LayoutController* controller = nullptr;
        desk::SessionModel* sessions = nullptr;
    };
    using SheetFactory = std::function<QDialog*(QWidget* parent)>;

    static constexpr int railMinimumWidth = 180;
    static constexpr int railIdealWidth = 205;
    static constexpr int paneTreeMinimumWidth = 420;
    static constexpr int notesMinimumWidth = 300;
    static constexpr int notesIdealWidth = 340;
    static constexpr int notesMaximumWidth = 520;
    static constexpr int detailTrailingInset = 10;

    // The setting that holds the support mail address; while it is empty "Contact Support" leaves the
    // address for the reader to fill in.
    static constexpr const char* supportAddressKey = "supportAddress";

    ContentView(Models models, platform::Settings& settings, Columns initialColumns,
                platform::Updater* updater = nullptr, QWidget* parent = nullptr);
    ~ContentView() override;

    const Models& models() const { return models_; }

    // Rail visibility; toggleColumns is the "toggleModuleRail" effect.
    Columns columns() const { return columns_; }
    void setColumns(Columns columns);
    void toggleColumns();
    QWidget* moduleRailSlot() const { return railSlot_; }

    // Sheets: shown while their dialog is open; asking again while open opens no second one.
    void showSheet(Sheet sheet);
    bool isSheetShown(Sheet sheet) const;
    QDialog* sheet(Sheet sheet) const;
    void setSheetFactory(Sheet sheet, SheetFactory factory);
    static QString sheetTitle(Sheet sheet);
    // Runs before the data-modules sheet opens, on every request (lists the installed modules).
    std::function<void()> refreshModules = [] {};

    // The pane tree's place in the detail; the stand-in names the reader's chapter.
    void setPaneTreeView(QWidget* view);
    QWidget* paneTreeView() const { return paneTree_; }
    void setModuleRailView(QWidget* view);
    void setPassageNavigator(QWidget* view);
    QWidget* chipsSlot() const { return chipsSlot_; }
    // The chapter notes panel exists only while "showNotes" is on.
    void setNotesPanelFactory(std::function<QWidget*()> factory);
    QWidget* notesPanel() const { return notesPanel_; }

    // The interface text scale as applied to this window's root font.
    desk::UITextScale textScale() const { return scale_; }
    QFont baseFont() const { return baseFont_; }
    // The application's accent for the current appearance; tints the window.
    QColor accentColor() const;

    QToolBar* toolbar() const { return toolbar_; }
    QAction* previousChapterAction() const { return previousChapter_; }
    QAction* nextChapterAction() const { return nextChapter_; }
    QAction* notesAction() const { return notes_; }
    QAction* checkForUpdatesAction() const { return checkForUpdates_; }
    QAction* newWindowAction() const { return newWindow_; }
    // A menu command by its object name ("backAction", "largerTypeAction", …).
    QAction* menuAction(const QString& objectName) const;
    QMenu* readingFontMenu() const { return readingFontMenu_; }
    QMenu* textSizeMenu() const { return textSizeMenu_; }
    QMenu* appearanceMenu() const { return appearanceMenu_; }
    ModuleRail* moduleRail() const;
    ChainChip* chainChip() const;
    SessionChip* sessionChip() const;

    // The reading fonts offered (the installed ones unless a test gives others).
    void setReadingFontChoices(QList<ReadingFontChoice> choices);
    // Opens a link with the desktop (tests record it instead).
    std::function<bool(const QUrl&)> openURL;
    // The new mail "Contact Support" opens: to the address when it is a plain one (else to no one,
    // the reader fills it in), the subject "Tovramere Study support" and `details` as its body.
    static QUrl supportLink(const QString& address, const QString& details);
    // The version and the system, for the body of a support mail.
    static QString supportDetails();
    // The window that acts on the window-scoped notifications: the active one, else the one last active.
    bool isCurrentWindow() const;
    // The clock the study-session chip counts from (tests inject one).
    std::function<QDateTime()> sessionClock;
    // File ▸ Quit: quits, unless the open note holds text that cannot be written where it belongs
    // (a full disk, a read-only folder); then the reader is asked first ("quitWithUnsavedPrompt").
    void requestQuit();
    // Writes every note's unsaved text now: to its note, else beside it, else to the recovery folder
    // (announced at the next launch). False when some text could not be kept anywhere.
    bool keepUnsavedNotes();

signals:
    void columnsChanged(app::ContentView::Columns columns);
    void sheetShownChanged(app::ContentView::Sheet sheet, bool shown);
    void newWindowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyTint();
    void buildLayout();
    void buildToolbar();
    void buildMenus();
    void buildFileAndEditMenus();
    void buildViewMenu();
    void buildDeskMenus();
    void buildNotesAndHelpMenus();
    void rebuildReadingFontMenu();
    void updateMenuStates();
    void updateChips();
    QAction* command(QMenu* menu, const QString& objectName, const QString& title,
                     const QList<QKeySequence>& keys, std::function<void()> effect);
    void observeModels();
    void installSessionSheets();
    // The quick-open palette and the passage navigator.
    void installNavigation();
    void onNotification(const QString& name, const QVariantMap& userInfo);
    void onSettingChanged(const QString& key);
    void applyTextScale();
    // The rail column at least as wide as the rail needs for its names.
    void fitRailWidth();
    void updateTitle();
    void updateNotesPanel();
    void removeNotesPanel();
    void updateChapterActions();
    void replaceIn(QWidget* slot, QWidget*& current, QWidget* view);
    // Takes a view out of the window; it is deleted once control returns to the event loop, or
    // with the window if that goes first.
    void retire(QWidget* view);

    Models models_;
    platform::Settings& settings_;
    QPointer<platform::Updater> updater_;
    Columns columns_;
    desk::UITextScale scale_ = desk::UITextScale::standard;
    QFont baseFont_;

    QSplitter* columnsSplitter_ = nullptr;
    QSplitter* detailSplitter_ = nullptr;
    QWidget* railSlot_ = nullptr;
    QWidget* rail_ = nullptr;
    QWidget* paneTreeSlot_ = nullptr;
    QWidget* paneTree_ = nullptr;
    QLabel* paneTreePlaceholder_ = nullptr;
    QWidget* navigatorSlot_ = nullptr;
    QWidget* navigator_ = nullptr;
    QToolButton* navigatorPlaceholder_ = nullptr;
    QWidget* chipsSlot_ = nullptr;
    QPointer<QWidget> notesPanel_;
    std::function<QWidget*()> notesPanelFactory_;
    // Views taken out and awaiting their deferred deletion: they observe the window's models, so
    // none may outlive the window (the models go right after it).
    QList<QPointer<QWidget>> retired_;

    QToolBar* toolbar_ = nullptr;
    QAction* previousChapter_ = nullptr;
    QAction* nextChapter_ = nullptr;
    QAction* notes_ = nullptr;
    QAction* checkForUpdates_ = nullptr;
    QAction* newWindow_ = nullptr;
    bool awaitingUpdateCheck_ = false;

    QMenu* textSizeMenu_ = nullptr;
    QMenu* appearanceMenu_ = nullptr;
    QMenu* readingFontMenu_ = nullptr;
    QList<ReadingFontChoice> fontChoices_;
    QPointer<ChainChip> chainChip_;
    QPointer<SessionChip> sessionChip_;

    QHash<Sheet, QPointer<QDialog>> sheets_;
    QHash<Sheet, SheetFactory> sheetFactories_;
};

}  // namespace app
