#include "app/shell/TovramereStudyApp.h"

#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "app/modules/ModulesSheet.h"
#include "app/notes/NoteTypeAhead.h"
#include "app/notes/NotesPanel.h"
#include "app/notes/VaultPrompts.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/shell/QuitFromDialogs.h"
#include "app/shell/VaultChooserDialog.h"
#include "app/shell/WindowPlacement.h"
#include "corpus/Canon.h"
#include "desk/AppRouter.h"
#include "desk/LayoutController.h"
#include "desk/ModuleManager.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "desk/SharedNote.h"
#include "desk/StoreRegistry.h"
#include "modules/ModuleCatalog.h"
#include "modules/ResearchIndexPickup.h"
#include "platform/AfterFirstPaint.h"
#include "platform/AppearanceChoice.h"
#include "platform/MenuPlacement.h"
#include "platform/RasterWarmUp.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/SymbolStyle.h"
#include "platform/Updater.h"
#include "tools/capture/MarketingShoot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>

namespace app {

TovramereStudyApp::TovramereStudyApp(platform::LaunchFlags flags, Hooks hooks, QObject* parent)
    : QObject(parent), flags_(std::move(flags)), hooks_(std::move(hooks)) {
    platform::Settings& settings = platform::Settings::standard();
    const bool uiTest = flags_.uiTest();
    // A test run reads the reader's settings but changes none of them (a text size set in it stays
    // with it).
    if (uiTest) settings.keepInMemory();
    setUpAppearance(settings);

    model_ = desk::ReaderModel::create(settings, uiTest);
    // The books the scripture database listed when it opened are the canon of the whole process.
    corpus::Canon::install(model_->canon());
    step("readerModel");

    openVault(settings);

    // The meaning search's engine loads once the first window has painted (or at the first question).
    stores_ = std::make_unique<desk::StoreRegistry>(uiTest, desk::StoreRegistry::SemanticWarmUp::onRequest);
    step("storeRegistry");

    controller_ = std::make_unique<desk::LayoutController>(*model_, vault(), *stores_, uiTest);
    step("layoutController");

    sessions_ = std::make_unique<desk::SessionModel>(
        desk::SessionModel::StoreAtFirstUse{[stores = stores_.get()] { return stores->sessions(); }});
    step("sessionModel");

    connectModels();

    startBackgroundWork();

    if (hooks_.researchProbe) hooks_.researchProbe(controller());
    step("researchProbe");

    desk::AppRouter::shared().sessions = sessions_.get();
    step("router.sessions");
}

// The style, the settings' defaults, the appearance, the fonts and the editor's colours: all before
// the first view is made.
void TovramereStudyApp::setUpAppearance(platform::Settings& settings) {
    // Before any widget, so that every one is polished by it once.
    QApplication::setStyle(new platform::SymbolStyle);
    rasterWarmUp_ = std::make_unique<platform::RasterWarmUp>();

    updater_ = std::make_unique<platform::Updater>(settings, QCoreApplication::applicationVersion());
    updater_->start();
    step("updater");

    settings.registerDefaults(settingDefaults());
    step("settings");

    // Before any view is made, so that each is built in the chosen appearance.
    appearance_ = std::make_unique<platform::AppearanceChoice>(settings, [](QPalette& palette) {
        const DodozadAre::Appearance appearance = DodozadAre::Tokens::appearanceOf(palette);
        const QColor accent = DodozadAre::Tokens::accent().resolve(appearance);
        // Selected text on the accent: the page colour reads on both of its values.
        const QColor onAccent = DodozadAre::Tokens::paper().resolve(appearance);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, accent);
            palette.setColor(group, QPalette::Link, accent);
            palette.setColor(group, QPalette::HighlightedText, onAccent);
        }
    });
    menuPlacement_ = std::make_unique<platform::MenuPlacement>();

    DodozadAre::Fonts::registerBundledFonts();
    step("fonts");

    // The note editor draws in the reading style's accent and paper, set before any editor exists.
    const auto editorColor = [](const DodozadAre::DynamicColor& color) {
        return VaultKit::EditorColor{color.resolve(DodozadAre::Appearance::light),
                                     color.resolve(DodozadAre::Appearance::dark)};
    };
    VaultKit::MarkdownEditor::setAccentColor(editorColor(DodozadAre::Tokens::accent()));
    VaultKit::MarkdownEditor::setBackgroundColor(editorColor(DodozadAre::Tokens::paper()));
    step("editorColors");
}

void TovramereStudyApp::openVault(platform::Settings& settings) {
    vault_ = std::make_unique<VaultKit::VaultModel>(settings);
    vault_->setFolderChooser(chooseVaultFolder);
    vault_->openRememberedVault();
    // Edits the notes panel has not written yet are written at quit, or kept in a copy beside the
    // note when the note cannot take them.
    // A running pass stops first, so the quit waits for no pass; edits that cannot be written at all
    // go to the recovery folder, announced at the next launch (announceRecoveredNotes).
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, vault_.get(),
            [vault = vault_.get()] {
                vault->stopBackgroundWork();
                vault->saveBeforeQuit();
            });
    // The note tabs' notes likewise; edits a note cannot take are kept in a copy beside it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &desk::SharedNotes::shared(),
            [] { desk::SharedNotes::shared().saveAll(); });
    // Words typed right after a note opens for writing reach it, however long its editor takes to
    // get the keyboard.
    new NoteTypeAhead(this);
    // Ctrl+Q quits also while an export's progress or a prompt holds the window.
    new QuitFromDialogs(this);
    connect(&desk::SharedNotes::shared(), &desk::SharedNotes::conflictCopyWritten, this,
            [](const QString& relPath, const QString& copy) {
                QWidget* window = QApplication::activeWindow();
                if (!window) return;
                vaultprompts::showAlert(window, "Save Conflict",
                                        "“" + relPath +
                                            "” changed on disk while you were editing. Your version was "
                                            "kept in “" +
                                            copy + "” beside it.",
                                        "conflictCopyAlert");
            });
    // A failed save, move, rename or append is said where the reader is: by the notes panel when it
    // is on screen, else over the window.
    connect(vault_.get(), &VaultKit::VaultModel::conflictMessageChanged, this, [vault = vault_.get()] {
        QWidget* window = QApplication::activeWindow();
        if (!vault->conflictMessage() || !window) return;
        for (const NotesPanel* panel : window->findChildren<NotesPanel*>())
            if (panel->isVisible()) return;
        if (window->findChild<QMessageBox*>("vaultMessageAlert")) return;
        QPointer<VaultKit::VaultModel> weak(vault);
        vaultprompts::showAlert(window, "Notes", *vault->conflictMessage(), "vaultMessageAlert", [weak] {
            if (weak) weak->clearConflictMessage();
        });
    });
    step("vaultModel");
}

// The session model, the navigator and the router reach the other models through these.
void TovramereStudyApp::connectModels() {
    // Each link holds its target weakly; a forwarder whose target is gone does nothing.
    QPointer<desk::LayoutController> weakController(controller_.get());
    QPointer<desk::SessionModel> weakSessions(sessions_.get());
    QPointer<VaultKit::VaultModel> weakVault(vault_.get());
    sessions_->currentLayoutJSON = [weakController] {
        return weakController ? weakController->layoutJSON() : QStringLiteral("{}");
    };
    sessions_->currentChapterLabel = [weakController] {
        if (!weakController) return QString();
        const desk::ReaderModel& reader = weakController->reader();
        return weakController->navigator().chapterLabel(reader.bookNum(), reader.chapterNum());
    };
    sessions_->applyLayout = [weakController](const layout_model::Layout& layout) {
        if (weakController) weakController->replaceLayout(layout);
    };
    sessions_->appendStudyLog = [weakVault](const QString& entry, const QString& longDate,
                                            const QString& isoDay) {
        if (weakVault) weakVault->appendStudyLog(entry, longDate, isoDay);
    };
    controller_->navigator().setOnNavigate([weakSessions](const QString& label) {
        if (weakSessions) weakSessions->recordVisit(label);
    });
    step("callbacks");

    desk::AppRouter::shared().controller = controller_.get();
    desk::AppRouter::shared().openNote = [weakController](const QString& relPath) {
        if (weakController) weakController->opener().openNote(relPath);
    };
    step("router.controller");
}

void TovramereStudyApp::startBackgroundWork() {
    // Utility work off the main thread, with its own connection: touches only the commentary file
    // and reports nothing back.
    std::function<void()> migrate = hooks_.commentaryMigration;
    if (!migrate) migrate = &desk::ModuleManager::migrateCommentaryFTS;
    QThreadPool::globalInstance()->start([migrate] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        migrate();
        QThread::currentThread()->setPriority(QThread::NormalPriority);
    });
    // Bodies of downloads that a previous run left unfinished.
    modules::ModuleCatalog::emptyIncomingFolder();
    step("commentaryMigration");
}

void TovramereStudyApp::announceRecoveredNotes(QWidget* window) {
    QList<VaultKit::NoteRecovery::Entry> entries;
    try {
        entries = VaultKit::NoteRecovery::takeRecorded();
    } catch (const std::exception& e) {
        qWarning("recovered notes not read: %s", e.what());
    }
    if (entries.isEmpty()) return;
    const bool recovered = std::any_of(entries.cbegin(), entries.cend(), [](const auto& e) {
        return e.kind == VaultKit::NoteRecovery::Entry::Kind::recovered;
    });
    const QString title = recovered ? QStringLiteral("Recovered Notes") : QStringLiteral("Conflict Copies");
    auto* box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::NoButton, window);
    box->setObjectName("recoveredNotesNotice");
    box->setInformativeText(VaultKit::NoteRecovery::announcement(entries));
    if (recovered) {
        QPushButton* show = box->addButton("Show Folder", QMessageBox::ActionRole);
        show->setObjectName("showRecoveredFolderButton");
        connect(show, &QPushButton::clicked, box,
                [] { QDesktopServices::openUrl(QUrl::fromLocalFile(VaultKit::NoteRecovery::folder())); });
    }
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    ok->setObjectName("okButton");
    // A message box without an escape button refuses to close, and with it the quit (SIGTERM too).
    box->setEscapeButton(ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    if (flags_.uiTest()) {
        std::printf("recovered notes announced: %lld\n", static_cast<long long>(entries.size()));
        std::fflush(stdout);
    }
}

TovramereStudyApp::~TovramereStudyApp() {
    // Windows observe the models: they go first.
    for (const QPointer<ContentView>& window : windows_) delete window.data();
}

void TovramereStudyApp::step(const QString& name) {
    if (hooks_.log) hooks_.log(name);
}

QVariantMap TovramereStudyApp::settingDefaults() {
    return {{"showNotes", false},
            {"showRedLetter", true},
            {"readingFont", "Georgia"},
            {"uiTextScale", "standard"},
            {"appearance", "system"}};
}

ContentView* TovramereStudyApp::openWindow(QWidget* from) {
    const bool shots = flags_.marketingShots() || flags_.socialShots();
    ContentView::Models models{model_.get(), vault(), controller(), sessions()};
    auto* window =
        new ContentView(models, platform::Settings::standard(),
                        shots ? ContentView::Columns::detailOnly : ContentView::Columns::all, updater_.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The desk: the layout tree of panes in the window's central place.
    window->setPaneTreeView(
        new LayoutTreeView({controller(), &platform::Settings::standard(), standardTabBodies(), {}}));
    // The chapter notes panel beside the desk while "showNotes" is on.
    window->setNotesPanelFactory([this] { return new NotesPanel(vault(), model_.get()); });
    QPointer<ContentView> source(window);
    connect(window, &ContentView::newWindowRequested, this, [this, source] { openWindow(source); });
    // Each window has its own module manager and catalog for its data-modules sheet.
    auto* moduleManager = new desk::ModuleManager(window);
    moduleManager->setObjectName("moduleManager");
    moduleManager->refresh();
    auto* moduleCatalog = new modules::ModuleCatalog(platform::Settings::standard(), window);
    moduleCatalog->setObjectName("moduleCatalog");
    window->refreshModules = [moduleManager] { moduleManager->refresh(); };
    modules::followResearchIndexInstalls(*moduleCatalog, *stores_, this);
    window->setSheetFactory(ContentView::Sheet::modules, [moduleManager, moduleCatalog](QWidget* parent) {
        return new ModulesSheet(*moduleManager, *moduleCatalog, platform::Settings::standard(), parent);
    });
    // Closed windows delete themselves: their empty guards go rather than pile up.
    windows_.removeAll(QPointer<ContentView>());
    windows_.append(window);
    platform::Settings& settings = platform::Settings::standard();
    // Under "-uitest" the window neither comes back where the reader left it nor is remembered.
    const bool persist = !flags_.uiTest();
    std::optional<QRect> frame;
    bool maximized = false;
    if (from) {
        const QRect available = from->screen() ? from->screen()->availableGeometry() : from->frameGeometry();
        frame = WindowPlacement::newWindowFrame(from->frameGeometry(), available);
    } else if (persist && windows().size() == 1 &&
               settings.boolValue(WindowPlacement::sizedOnFirstLaunchKey)) {
        if (const auto saved = WindowPlacement::savedFrame(settings)) {
            frame = saved->frame;
            maximized = saved->maximized;
        }
    }
    // The frame goes on as the client area first; once the window manager has framed the window
    // the watcher sets it as the outer frame.
    // On the very first launch the window is shown at the size the first-launch sizing gives it, so
    // the desk is laid out once; the sizing itself (which also saves the setting, a synced write)
    // then waits for the first paint, and finds the window in place.
    const auto firstLaunch =
        frame ? std::nullopt : WindowPlacement::pendingFirstLaunchFrame(settings, window->screen());
    if (frame)
        window->setGeometry(*frame);
    else if (firstLaunch)
        window->setGeometry(*firstLaunch);
    else
        window->resize(defaultWindowWidth, defaultWindowHeight);
    if (maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    WindowPlacement::watch(window, &settings, persist, frame);
    window->show();
    if (firstLaunch)
        platform::AfterFirstPaint::run(
            window, [] { WindowPlacement::scheduleFirstLaunchSizing(platform::Settings::standard()); });
    else
        WindowPlacement::scheduleFirstLaunchSizing(platform::Settings::standard());
    WindowPlacement::scheduleKeepOnScreen(window);
    if (windows_.size() == 1) platform::AfterFirstPaint::run(window, [this] { stores_->warmUpSemantic(); });
    // The screenshot mode starts when the first window is shown; it acts only under its flags.
    if (!shoot_ && windows_.size() == 1)
        shoot_ = MarketingShoot::start(flags_, *controller_, vault(), [this] {
            QList<QWidget*> open;
            for (ContentView* w : windows()) open.append(w);
            return open;
        });
    emit windowOpened(window);
    return window;
}

void TovramereStudyApp::raiseWindow() {
    ContentView* window = qobject_cast<ContentView*>(QApplication::activeWindow());
    if (!window && !windows().isEmpty()) window = windows().constLast();
    if (!window) return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

QList<ContentView*> TovramereStudyApp::windows() const {
    QList<ContentView*> open;
    for (const QPointer<ContentView>& window : windows_)
        if (window) open.append(window);
    return open;
}

}  // namespace app
