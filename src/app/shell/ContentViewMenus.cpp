// The window's menu bar: File, Edit, View, Go, Layout, Session, Notes and Help. Every item is a thin
// command over the shared models, a setting or a notification; its enabled state, title and tick
// follow the models' change signals, so its shortcut works the same with the menus closed.
#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "app/shell/ChainChip.h"
#include "app/shell/ContentView.h"
#include "app/shell/HelpDialogs.h"
#include "app/shell/Logging.h"
#include "app/shell/SessionChip.h"
#include "desk/LayoutController.h"
#include "desk/ReadingPreferences.h"
#include "desk/SessionModel.h"
#include "desk/SharedNote.h"
#include "layout_model/SeedLayouts.h"
#include "platform/AppNotifications.h"
#include "platform/AppearanceChoice.h"
#include "platform/Settings.h"
#include "platform/Updater.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace app {
namespace {

// The toggle commands and updateMenuStates each read these keys with a fallback, and the two must
// agree: false for showNotes and showDrawer, true for the red letter setting. If they differed,
// the first click with nothing stored would write the state already shown.
constexpr const char* showNotesKey = "showNotes";
constexpr const char* showRedLetterKey = desk::ReadingPreferences::showRedLetterKey;
constexpr const char* showDrawerKey = "showDrawer";
constexpr const char* readingFontKey = "readingFont";

void post(const char* name) { platform::AppNotifications::shared().post(QString::fromLatin1(name)); }

// The standard editing commands go to whichever text widget has the focus.
std::function<void()> editCommand(const char* slot) {
    // The focus widget is looked up when the command runs, not when the menu is built. The closure
    // keeps the bare pointer, so slot has to outlive the action; the callers pass string literals.
    return [slot] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return;
        // The lookup wants the full signature, "undo()" for "undo", while invokeMethod takes the
        // bare name. A focused widget without such a slot, a push button for example, is left
        // alone.
        const QByteArray signature = QByteArray(slot) + "()";
        if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(focus, slot);
    };
}

// Closing the last window quits by itself, but not always when a window-modal dialog over it (an
// export's progress) was closed first: the process stayed, without a window. Once every window is
// closed the quit is asked for outright; a window that refused to close keeps the application.
void closeAllWindowsAndQuit() {
    // Each window may refuse to close, and one that does stays visible.
    QApplication::closeAllWindows();
    // The list also holds hidden widgets, such as menus that are not open, so the test below is
    // for visibility and not for an empty list.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::none_of(windows.cbegin(), windows.cend(), [](const QWidget* w) { return w->isVisible(); }))
        QCoreApplication::quit();
}

}  // namespace

// The menu owns the action, and objectName is the handle by which menuAction finds it again, so it
// has to be unique in the menu bar. The first entry of keys is the one shown beside the title; an
// empty list gives no shortcut.
QAction* ContentView::command(QMenu* menu, const QString& objectName, const QString& title,
                              const QList<QKeySequence>& keys, std::function<void()> effect) {
    QAction* action = menu->addAction(title);
    action->setObjectName(objectName);
    action->setShortcuts(keys);
    // Connected to triggered, which setChecked does not emit: updateMenuStates can set ticks
    // without running the effect and writing the setting again.
    connect(action, &QAction::triggered, this, [name = objectName, effect = std::move(effect)] {
        try {
            effect();
        } catch (const std::exception& error) {
            // A failing command has no effect; it must not take the event loop down.
            qCWarning(appLog, "%s: %s", qPrintable(name), error.what());
        }
    });
    return action;
}

// Searches the whole tree under the menu bar, so actions in submenus are found too. Returns null
// for a name that has not been built yet.
QAction* ContentView::menuAction(const QString& objectName) const {
    return menuBar()->findChild<QAction*>(objectName);
}

// The order matters. buildDeskMenus puts an action made by buildViewMenu into the Session menu,
// and updateMenuStates uses the submenu pointers set in buildViewMenu without a null check, so it
// comes last. The models have to be in models_ before this runs, since the commands copy the
// pointers.
void ContentView::buildMenus() {
    // The menu bar keeps the system's size whatever the interface scale.
    menuBar()->setFont(baseFont_);
    buildFileAndEditMenus();
    buildViewMenu();
    buildDeskMenus();
    buildNotesAndHelpMenus();
    // Qt menus do not show action tooltips by default, and the reasons updateMenuStates gives for
    // greyed items would stay hidden. The search is recursive, so submenus are covered; a menu
    // added later would need the same call.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) menu->setToolTipsVisible(true);

    // Each signal connected here can change a condition that updateMenuStates tests. Since that
    // method recomputes the states from scratch, they can all share it.
    if (desk::LayoutController* controller = models_.controller) {
        connect(&controller->history(), &desk::DeskHistory::backStackChanged, this,
                &ContentView::updateMenuStates);
        connect(&controller->history(), &desk::DeskHistory::forwardStackChanged, this,
                &ContentView::updateMenuStates);
        connect(&controller->threads(), &desk::DeskThreads::followedChainChanged, this,
                &ContentView::updateMenuStates);
        connect(controller, &desk::LayoutController::canUndoDeskChangeChanged, this,
                &ContentView::updateMenuStates);
    }
    if (models_.sessions)
        connect(models_.sessions, &desk::SessionModel::activeSessionChanged, this,
                &ContentView::updateMenuStates);
    if (models_.vault)
        connect(models_.vault, &VaultKit::VaultModel::vaultURLChanged, this, &ContentView::updateMenuStates);
    // The signals report changes only, so the starting state is set once by hand.
    updateMenuStates();
}

// Quits at once when neither store reports an unwritable edit; otherwise it opens a prompt and
// returns, and the quit happens, if at all, from the prompt's finished handler. A caller cannot
// take it that the application is closing on return.
void ContentView::requestQuit() {
    // The notes panel's note and every note tab's note: what cannot be written, and why.
    QStringList reasons;
    // The name used when a single note is affected. The byte count beside it adds up UTF-8 sizes
    // for the room check; the string's own length would fall short, as "é" is one unit there and
    // two bytes in UTF-8.
    QString first;
    qint64 bytes = 0;
    // The reason counts only while a note is open in the panel, since the title and the text are
    // taken from that note.
    if (const auto reason = models_.vault ? models_.vault->unwritableEdits() : std::nullopt;
        reason && models_.vault->openNote()) {
        first = models_.vault->openNote()->title;
        reasons.append(*reason);
        bytes += models_.vault->openNote()->text.toUtf8().size();
    }
    for (const auto& [relPath, reason] : desk::SharedNotes::shared().unwritableEdits()) {
        // The panel's note keeps its place as the first one. For a note tab the name comes from
        // the path: "Letters/Romans 8.md" gives "Romans 8".
        if (first.isEmpty()) first = QFileInfo(relPath).completeBaseName();
        reasons.append(QStringLiteral("“") + relPath + QStringLiteral("”: ") + reason);
        if (const auto note = desk::SharedNotes::shared().find(relPath))
            bytes += note->text().toUtf8().size();
    }
    if (reasons.isEmpty()) {
        closeAllWindowsAndQuit();
        return;
    }
    // A second quit command while the prompt is up must not stack another one on it. The search
    // goes by the object name given to the box below.
    if (findChild<QMessageBox*>("quitWithUnsavedPrompt")) return;
    // Kept only where there is room: when the recovery folder's disk is full too, quitting loses the
    // text, and the reader decides knowing that.
    const std::optional<QString> noRoom = VaultKit::NoteRecovery::cannotKeep(bytes);
    // One reason puts the note's name in the title; with three it reads "3 notes can't be saved",
    // and the reasons underneath tell which.
    const QString title = reasons.size() == 1
                              ? QStringLiteral("“") + first + QStringLiteral("” can't be saved")
                              : QString::number(reasons.size()) + QStringLiteral(" notes can't be saved");
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box->setObjectName("quitWithUnsavedPrompt");
    QPushButton* quit = nullptr;
    // noRoom carries the explanation when the text cannot be kept and is empty when it can, so the
    // two branches make opposite promises. Either way one quit button is created, and the handler
    // recognises it by its pointer.
    if (noRoom) {
        box->setInformativeText(
            reasons.join(u'\n') + QStringLiteral("\n\nThere is no room to keep it in “") +
            VaultKit::NoteRecovery::folder() + QStringLiteral("” either: ") + *noRoom +
            QStringLiteral("\n\nIf you quit now, your text is lost (a last copy is tried in “") +
            VaultKit::NoteRecovery::runtimeFolder() +
            QStringLiteral("”, which is emptied when you log out). Free some space on the disk, or copy the "
                           "text somewhere else, before you quit."));
        quit = box->addButton("Quit and Lose the Text", QMessageBox::DestructiveRole);
        quit->setObjectName("quitAndLoseButton");
    } else {
        box->setInformativeText(reasons.join(u'\n') +
                                QStringLiteral("\n\nIf you quit now, your text is kept in “") +
                                VaultKit::NoteRecovery::folder() +
                                QStringLiteral("”, and the next launch tells you where it is."));
        quit = box->addButton("Quit and Keep in Recovered Notes", QMessageBox::AcceptRole);
        quit->setObjectName("quitAndRecoverButton");
    }
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName("cancelButton");
    // Enter must not quit while text is unsaved, so Cancel is the default. Escape leads to it as
    // well.
    box->setDefaultButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Worked out now and copied into the closures, because noRoom is gone by the time the prompt
    // is answered.
    const bool keep = !noRoom;
    connect(box, &QMessageBox::finished, this, [this, box, quit, keep] {
        // The signal comes however the box was dismissed, Escape included; only the quit button
        // goes on.
        if (box->clickedButton() != quit) return;
        // Closing the windows from inside the prompt's own handler would delete it there.
        QTimer::singleShot(0, this, [this, keep] {
            // What the button promises is done before anything closes; if the disk filled up since
            // the prompt, the reader is asked again, now knowing it.
            if (keep && !keepUnsavedNotes()) {
                // Starts from the beginning, so the reasons, the size and the room are all taken
                // afresh. If no reason is left by then, it quits without another question.
                requestQuit();
                return;
            }
            // Reached after a successful keep, or straight away when the reader chose to lose the
            // text; in that case no save is tried here.
            closeAllWindowsAndQuit();
        });
    });
    box->open();
}

// Saves both stores first and then judges by the state they are left in, as no result of the save
// calls is used. True means that the panel has no edited note and no shared note is dirty. The
// second save runs even when the first leaves something unsaved.
bool ContentView::keepUnsavedNotes() {
    if (models_.vault) models_.vault->saveBeforeQuit();
    desk::SharedNotes::shared().saveAll();
    const bool panelKept =
        !models_.vault || !models_.vault->openNote() || !models_.vault->openNote()->isEdited();
    return panelKept && !desk::SharedNotes::shared().anyDirty();
}

// Export, data modules and verse insertion only post a notification. Quit goes through
// requestQuit, so the shortcut meets the same check for unwritable notes as the menu item.
void ContentView::buildFileAndEditMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("fileMenu");
    newWindow_ = file->addAction("New Window");
    newWindow_->setObjectName("newWindowAction");
    // Connected directly and not through command(), so the catch there does not cover this action.
    connect(newWindow_, &QAction::triggered, this, &ContentView::newWindowRequested);
    file->addSeparator();
    command(file, "exportNoteAction", "Export Note as PDF…", {QKeySequence("Shift+Ctrl+E")},
            [] { post(notification::exportNoteRequested); });
    file->addSeparator();
    command(file, "dataModulesAction", "Data Modules…", {},
            [] { post(notification::manageModulesRequested); });
    file->addSeparator();
    command(file, "quitAction", "Quit", {QKeySequence("Ctrl+Q")}, [this] { requestQuit(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("editMenu");
    // A standard key resolves to the platform's own binding; where there are several, this
    // constructor takes the first. The word passed to editCommand is a slot name and has to match
    // it exactly.
    command(edit, "undoAction", "Undo", {QKeySequence::Undo}, editCommand("undo"));
    command(edit, "redoAction", "Redo", {QKeySequence::Redo}, editCommand("redo"));
    edit->addSeparator();
    command(edit, "cutAction", "Cut", {QKeySequence::Cut}, editCommand("cut"));
    command(edit, "copyAction", "Copy", {QKeySequence::Copy}, editCommand("copy"));
    command(edit, "pasteAction", "Paste", {QKeySequence::Paste}, editCommand("paste"));
    command(edit, "selectAllAction", "Select All", {QKeySequence::SelectAll}, editCommand("selectAll"));
    edit->addSeparator();
    command(edit, "insertVerseAction", "Insert Bible Verse…", {QKeySequence("Shift+Ctrl+B")},
            [] { post(notification::insertVerseRequested); });
}

// The commands write a setting or call the controller. The ticks are derived from the settings in
// updateMenuStates, so the settings remain the one source for them.
void ContentView::buildViewMenu() {
    QMenu* view = menuBar()->addMenu("&View");
    view->setObjectName("viewMenu");
    desk::LayoutController* controller = models_.controller;
    // The closures hold a pointer to the window's own member. command() connects with the window
    // as context, so the connections end with it.
    platform::Settings* settings = &settings_;
    // On many keyboards "+" shares a key with "=" and needs Shift, so both sequences are given.
    // The controller may be null, and then the step does nothing.
    command(view, "largerTypeAction", "Larger Type", {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")},
            [controller] {
                if (controller) controller->adjustBodySize(+1.0);
            });
    command(view, "smallerTypeAction", "Smaller Type", {QKeySequence("Ctrl+-")}, [controller] {
        if (controller) controller->adjustBodySize(-1.0);
    });
    // Written as it is, without the clamping of the steps (14 lies inside it anyway).
    command(view, "defaultTypeSizeAction", "Default Type Size", {QKeySequence("Ctrl+0")}, [settings] {
        settings->setValue(desk::ReadingPreferences::bodySizeKey, desk::ReadingPreferences::defaultBodySize);
    });
    view->addSeparator();
    // With nothing stored the fallback true counts as the current state, so the first use writes
    // false.
    QAction* redLetter = command(view, "redLetterAction", "Red Letter", {}, [settings] {
        settings->setValue(showRedLetterKey, !settings->boolValue(showRedLetterKey, true));
    });
    redLetter->setCheckable(true);
    view->addSeparator();

    textSizeMenu_ = view->addMenu("Interface Text Size");
    textSizeMenu_->setObjectName("interfaceTextSizeMenu");
    auto* scales = new QActionGroup(textSizeMenu_);
    // This policy allows no tick at all, which is the result when the stored value matches none of
    // the items.
    scales->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (desk::UITextScale scale : desk::allUITextScales()) {
        const QString raw = rawValue(scale);
        // The raw value serves three ends: the end of the object name, the value stored, and the
        // item's data that updateMenuStates compares with the setting. A raw value "standard"
        // gives the name "textScale.standard".
        QAction* item = command(textSizeMenu_, "textScale." + raw, desk::label(scale), {},
                                [settings, raw] { settings->setValue(desk::uiTextScaleKey, raw); });
        item->setCheckable(true);
        item->setData(raw);
        scales->addAction(item);
    }
    appearanceMenu_ = view->addMenu("Appearance");
    appearanceMenu_->setObjectName("appearanceMenu");
    // The default policy keeps one item ticked. That fits here because updateMenuStates turns the
    // stored string into a mode before comparing.
    auto* modes = new QActionGroup(appearanceMenu_);
    for (platform::AppearanceMode mode : {platform::AppearanceMode::system, platform::AppearanceMode::light,
                                          platform::AppearanceMode::dark}) {
        const QString raw = platform::rawValue(mode);
        QAction* item = command(appearanceMenu_, "appearance." + raw, platform::label(mode), {},
                                [settings, raw] { settings->setValue(platform::appearanceKey, raw); });
        item->setCheckable(true);
        item->setData(raw);
        modes->addAction(item);
    }
    view->addSeparator();
    // Stays empty until setReadingFontChoices supplies the fonts.
    readingFontMenu_ = view->addMenu("Reading Font");
    readingFontMenu_->setObjectName("readingFontMenu");
    view->addSeparator();
    // The apparatus strip is a way of viewing the text, so it is found here too; the Session menu
    // holds the same action (one shortcut, one tick).
    QAction* drawer = command(
        view, "beneathTheTextAction", "Beneath the Text", {QKeySequence("Alt+Ctrl+B")},
        [settings] { settings->setValue(showDrawerKey, !settings->boolValue(showDrawerKey, false)); });
    drawer->setCheckable(true);
}

// The menus have to be built first, because the rebuild uses readingFontMenu_. A later call
// replaces the whole list.
void ContentView::setReadingFontChoices(QList<ReadingFontChoice> choices) {
    fontChoices_ = std::move(choices);
    rebuildReadingFontMenu();
}

void ContentView::rebuildReadingFontMenu() {
    // Clearing deletes the actions the menu owns, so their object names are free for the new ones.
    // The action groups are children of the menu but not actions, so they stay behind and are
    // removed in the next step.
    readingFontMenu_->clear();
    for (QActionGroup* old : readingFontMenu_->findChildren<QActionGroup*>()) old->deleteLater();
    auto* fonts = new QActionGroup(readingFontMenu_);
    fonts->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    platform::Settings* settings = &settings_;
    for (const ReadingFontChoice& choice : std::as_const(fontChoices_)) {
        // Copied for the closure, because the choice itself goes away when setReadingFontChoices
        // replaces the list.
        const QString family = choice.family;
        QAction* item = command(readingFontMenu_, "readingFont." + family, choice.label, {},
                                [settings, family] { settings->setValue(readingFontKey, family); });
        item->setCheckable(true);
        item->setData(family);
        fonts->addAction(item);
    }
    // The rebuilt items start without a tick; this sets the one for the stored family.
    updateMenuStates();
}

void ContentView::buildDeskMenus() {
    desk::LayoutController* controller = models_.controller;
    // Turns a call on the controller into a command that does nothing without one. The pointer is
    // copied when the menus are built, and the check runs at each trigger. The std::function
    // parameter settles the type that "auto&" stands for in the lambdas passed in.
    const auto withController = [controller](std::function<void(desk::LayoutController&)> call) {
        return [controller, call] {
            if (controller) call(*controller);
        };
    };

    QMenu* go = menuBar()->addMenu("&Go");
    go->setObjectName("goMenu");
    command(go, "goToAction", "Go to Verse or Note…", {QKeySequence("Ctrl+O")},
            [] { post(notification::quickOpenRequested); });
    go->addSeparator();
    command(go, "backAction", "Back", {QKeySequence("Alt+Left")},
            withController([](auto& c) { c.navigator().goBack(); }));
    command(go, "forwardAction", "Forward", {QKeySequence("Alt+Right")},
            withController([](auto& c) { c.navigator().goForward(); }));
    go->addSeparator();
    command(go, "goNextChapterAction", "Next Chapter", {QKeySequence("Ctrl+]")},
            withController([](auto& c) { c.navigator().nextChapter(); }));
    command(go, "goPreviousChapterAction", "Previous Chapter", {QKeySequence("Ctrl+[")},
            withController([](auto& c) { c.navigator().previousChapter(); }));
    go->addSeparator();
    // This item and the two after it are greyed together while no thread is followed, as all three
    // act on the followed chain.
    command(go, "nextLinkAction", "Next Link in Thread", {QKeySequence("Ctrl+Right")},
            withController([](auto& c) { c.threads().stepChain(+1); }));
    command(go, "previousLinkAction", "Previous Link in Thread", {QKeySequence("Ctrl+Left")},
            withController([](auto& c) { c.threads().stepChain(-1); }));
    command(go, "stopFollowingAction", "Stop Following Thread", {},
            withController([](auto& c) { c.threads().setFollowedChain(std::nullopt); }));

    QMenu* layout = menuBar()->addMenu("&Layout");
    layout->setObjectName("layoutMenu");
    // The list order is the numbering: the list counts from 0, applyDesk from 1. Number 3 gives
    // "deskAction.3", "Parallel Columns", Ctrl+3 and applyDesk(3). Another desk needs a title here
    // and a higher loop bound.
    const QStringList desks{"Focus Reader", "Research Desk", "Parallel Columns", "Text over Apparatus",
                            "Study Desk"};
    for (int number = 1; number <= 5; ++number)
        command(layout, QString("deskAction.%1").arg(number), desks[number - 1],
                {QKeySequence(QString("Ctrl+%1").arg(number))},
                withController([number, settings = &settings_](auto& c) {
                    c.applyDesk(number);
                    // The drawer is only switched on here; a desk that does not ask for it leaves
                    // the setting as it was.
                    if (layout_model::presetDeskShowsDrawer(number)) settings->setValue(showDrawerKey, true);
                }));
    command(layout, "toggleModuleRailAction", "Toggle Module Rail", {QKeySequence("Shift+Ctrl+M")},
            [] { post(notification::toggleModuleRail); });
    layout->addSeparator();
    // The layout is read when the command runs, so the controller's current one is saved and not
    // the one from when the menu was built.
    command(layout, "saveStudyDeskAction", "Save Layout as Study Desk", {},
            withController([](auto& c) { c.persistence().saveStudyDesk(c.layout()); }));
    command(layout, "resetStudyDeskAction", "Reset Study Desk to Default", {},
            withController([](auto& c) { c.persistence().deleteStudyDesk(); }));
    layout->addSeparator();
    command(layout, "closeTabAction", "Close Tab", {QKeySequence("Ctrl+W")},
            withController([](auto& c) { c.closeActiveTab(); }));

    QMenu* session = menuBar()->addMenu("&Session");
    session->setObjectName("sessionMenu");
    desk::SessionModel* sessions = models_.sessions;
    // The check covers a missing model. A session already running is dealt with by greying the
    // item in updateMenuStates.
    command(session, "startSessionAction", "Start Study Session", {QKeySequence("Alt+Ctrl+S")}, [sessions] {
        if (sessions) sessions->start();
    });
    command(session, "endSessionAction", "End Session…", {}, [] { post(notification::endSessionRequested); });
    session->addSeparator();
    command(session, "sessionHistoryAction", "Session History…", {},
            [] { post(notification::showSessionHistory); });
    // A preset desk or a session started from outside closes every tab; this brings them back.
    command(session, "undoDeskChangeAction", "Undo Desk Change", {},
            withController([](auto& c) { c.undoDeskChange(); }));
    session->addSeparator();
    // The action itself is added, not a copy, and the View menu goes on owning it. The lookup
    // succeeds only because buildViewMenu has run before.
    session->addAction(menuAction("beneathTheTextAction"));
}

void ContentView::buildNotesAndHelpMenus() {
    QMenu* notes = menuBar()->addMenu("&Notes");
    notes->setObjectName("notesMenu");
    platform::Settings* settings = &settings_;
    // This item has no tick; updateMenuStates switches its title between "Show Notes" and "Hide
    // Notes". The object name stays the same, so lookups are not affected.
    command(notes, "showNotesAction", "Show Notes", {QKeySequence("Shift+Ctrl+N")},
            [settings] { settings->setValue(showNotesKey, !settings->boolValue(showNotesKey, false)); });
    VaultKit::VaultModel* vaultModel = models_.vault;
    desk::LayoutController* notesController = models_.controller;
    command(notes, "openTodaysNoteAction", "Open Today’s Note", {QKeySequence("Shift+Ctrl+D")},
            [vaultModel, notesController] {
                // Both are needed: without a controller the note could not be shown, so the vault
                // is not asked for it at all. When the vault returns no path, nothing is opened.
                if (!vaultModel || !notesController) return;
                if (const std::optional<QString> path = vaultModel->openTodaysNote())
                    notesController->opener().openNote(*path);
            });
    command(notes, "chooseVaultAction", "Choose Vault…", {}, [vaultModel] {
        if (vaultModel) vaultModel->chooseVault();
    });
    VaultKit::VaultModel* vault = models_.vault;
    command(notes, "rescanVaultAction", "Rescan Vault", {}, [vault] {
        // The item is greyed without a vault, but the command checks for itself too and does not
        // rely on the menu state being current.
        if (vault && vault->vaultURL()) vault->rescan();
    });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("helpMenu");
    // Built without command(), since its effect needs the updater and is connected further down
    // only if there is one. Without an updater the item stays greyed.
    checkForUpdates_ = help->addAction("Check for Updates…");
    checkForUpdates_->setObjectName("checkForUpdatesAction");
    checkForUpdates_->setEnabled(updater_ && updater_->canCheckForUpdates());
    command(help, "contactSupportAction", "Contact Support", {}, [this] {
        // openURL is a callable that may be unset, and then nothing happens. The address is read
        // at the click, so a changed setting counts without rebuilding the menu.
        if (openURL) openURL(supportLink(settings_.stringValue(supportAddressKey), supportDetails()));
    });
    help->addSeparator();
    // The dialog collects its rows from the menu bar when the command runs, so it lists the
    // shortcuts as they are at that moment.
    command(help, "keyboardShortcutsAction", "Keyboard Shortcuts", {QKeySequence("Ctrl+/")},
            [this] { HelpDialogs::shortcutsDialog(*menuBar(), this)->open(); });
    command(help, "aboutAction", "About Tovramere Study", {},
            [this] { HelpDialogs::aboutDialog(this)->open(); });
    // Only update handling may follow this line, as a window without an updater leaves here.
    if (!updater_) return;
    connect(updater_, &platform::Updater::canCheckForUpdatesChanged, this, &ContentView::updateMenuStates);
    connect(checkForUpdates_, &QAction::triggered, this, [this] {
        if (!updater_ || !updater_->canCheckForUpdates()) return;
        // Set before the check starts, so that an answer arriving at once is still taken as this
        // window's.
        awaitingUpdateCheck_ = true;
        updater_->checkForUpdates();
    });
    connect(updater_, &platform::Updater::checkFinished, this,
            [this](const platform::Updater::Result& result) {
                // Only the window whose command asked shows the answer.
                if (!awaitingUpdateCheck_) return;
                // Cleared with the first answer, so a later check asked for by another window
                // opens no box here.
                awaitingUpdateCheck_ = false;
                auto* box = new QMessageBox(this);
                box->setObjectName("updateCheckResult");
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setWindowTitle("Check for Updates");
                switch (result.outcome) {
                    case platform::Updater::Outcome::updateAvailable:
                        box->setText(QString("Tovramere Study %1 is available.").arg(result.version));
                        // The address goes under the notes only when there is one; otherwise the
                        // text would end in blank lines.
                        box->setInformativeText(result.downloadURL.isEmpty()
                                                    ? result.notes
                                                    : result.notes + "\n\n" + result.downloadURL);
                        break;
                    case platform::Updater::Outcome::upToDate:
                        box->setText("Tovramere Study is up to date.");
                        break;
                    case platform::Updater::Outcome::failed:
                        box->setIcon(QMessageBox::Warning);
                        box->setText(result.message);
                        break;
                }
                // Lets the reader select the text, for instance to copy the download address.
                box->setTextInteractionFlags(Qt::TextBrowserInteraction);
                box->open();
            });
}

// A plain address only: the text comes from a settings file and goes into a link, where a "?" or
// "&" would add headers of its own to the mail. Anything else leaves the address to the reader.
QUrl ContentView::supportLink(const QString& address, const QString& details) {
    // Built once and reused. The anchors make the whole string count: one "@", then an ending of a
    // dot and at least two letters. A blank inside fails it, while blanks around the address are
    // trimmed first.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    const QString trimmed = address.trimmed();
    // A rejected address becomes empty, and the link then starts "mailto:?subject=", a mail
    // without a recipient.
    const QString to = plain.match(trimmed).hasMatch() ? trimmed : QString();
    QString link = QStringLiteral("mailto:") + to + QStringLiteral("?subject=Tovramere%20Study%20support");
    // Encoding keeps the details inside the body field: a line break becomes %0A and "&" becomes
    // %26, so neither can start a field of its own. With supportDetails the body begins
    // "%0A%0A--%0ATovramere".
    if (!details.isEmpty()) {
        // The details open after two blank lines left for the reader's message.
        link += QStringLiteral("&body=") +
                QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("\n\n") + details));
    }
    // Strict parsing gives an invalid URL for a malformed link instead of repairing it.
    return QUrl(link, QUrl::StrictMode);
}

QString ContentView::supportDetails() {
    const QString version = QCoreApplication::applicationVersion();
    // The six values go into one arg call, so a "%1" inside a value, say the system's name, is not
    // taken for a place marker.
    return QStringLiteral("--\nTovramere Study %1\n%2 (%3 %4, %5)\nQt %6")
        .arg(version.isEmpty() ? QStringLiteral("(development build)") : version,
             QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture(), QString::fromLatin1(qVersion()));
}

// Recomputes the states from the models and settings and remembers nothing between calls, so it
// can run as often as needed once buildViewMenu has set the submenu pointers.
void ContentView::updateMenuStates() {
    // A greyed item says why, as its tooltip in the menu and on the status line.
    const auto enable = [this](const char* name, bool enabled, const QString& whyNot = {}) {
        QAction* action = menuAction(name);
        if (!action) return;
        // Disabling the action switches off its shortcut too, which is why this cannot wait until
        // a menu is opened.
        action->setEnabled(enabled);
        // With an empty tooltip Qt falls back to the item's title, so an old reason does not
        // linger.
        action->setToolTip(enabled ? QString() : whyNot);
        action->setStatusTip(enabled ? QString() : whyNot);
    };
    desk::LayoutController* controller = models_.controller;
    enable("backAction", controller && !controller->history().backStack().isEmpty(),
           "There is no earlier place to go back to.");
    enable("forwardAction", controller && !controller->history().forwardStack().isEmpty(),
           "There is no later place to go forward to.");
    const bool following = controller && controller->threads().followedChain().has_value();
    for (const char* name : {"nextLinkAction", "previousLinkAction", "stopFollowingAction"})
        enable(name, following, "No topical thread is being followed.");
    const bool running = models_.sessions && models_.sessions->activeSession().has_value();
    // A running session and a missing model both grey this item, for different reasons. Without a
    // model, running is false, which picks the second text.
    enable("startSessionAction", models_.sessions && !running,
           running ? "A study session is already running." : "Study sessions aren't available.");
    enable("endSessionAction", running, "No study session is running.");
    enable("undoDeskChangeAction", controller && controller->canUndoDeskChange(),
           "No desk has been replaced by a preset or a session start.");
    const bool haveVault = models_.vault && models_.vault->vaultURL().has_value();
    const QString noVault = "No notes vault is chosen: use Notes ▸ Choose Vault… first.";
    enable("rescanVaultAction", haveVault, noVault);
    enable("openTodaysNoteAction", haveVault, noVault);
    // Stays enabled, being the way out of having no vault.
    enable("chooseVaultAction", true);
    enable("checkForUpdatesAction", updater_ && updater_->canCheckForUpdates(),
           "No update feed is set (the setting \"updateFeedURL\").");
    if (QAction* drawer = menuAction("beneathTheTextAction"))
        drawer->setChecked(settings_.boolValue(showDrawerKey, false));

    if (QAction* notes = menuAction("showNotesAction"))
        notes->setText(settings_.boolValue(showNotesKey, false) ? "Hide Notes" : "Show Notes");
    if (QAction* red = menuAction("redLetterAction"))
        red->setChecked(settings_.boolValue(showRedLetterKey, true));
    // A stored value that is no item ticks none.
    const QString scale = settings_.stringValue(desk::uiTextScaleKey, "standard");
    for (QAction* item : textSizeMenu_->actions()) item->setChecked(item->data().toString() == scale);
    // The stored string is turned into a mode and back before comparing, so an unknown value ticks
    // the mode that appearanceModeFromRaw picks for it.
    const QString appearance =
        platform::rawValue(platform::appearanceModeFromRaw(settings_.stringValue(platform::appearanceKey)));
    for (QAction* item : appearanceMenu_->actions()) item->setChecked(item->data().toString() == appearance);
    const QString font = settings_.stringValue(readingFontKey, "Georgia");
    // With nothing stored, "Georgia" is ticked if it is among the choices. Before the fonts are
    // supplied the menu has no items and the loop does nothing.
    for (QAction* item : readingFontMenu_->actions()) item->setChecked(item->data().toString() == font);
}

}  // namespace app
