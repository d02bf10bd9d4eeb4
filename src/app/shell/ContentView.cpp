/*
 * Assembles one window from nested splitters, a toolbar and slot widgets, then keeps it in step
 * with the shared models and settings. The constructor builds the widgets first, because the
 * update methods write to them without checking. After that, model signals refresh the chips,
 * title and chapter actions, setting changes refresh the font and notes panel, and posted
 * notifications open sheets or toggle the rail. User actions change a model or a setting, and the
 * window redraws from the signal that follows. Views that are swapped out pass through a retired
 * list, so that none is deleted in the middle of its own signal.
 */
#include "app/shell/ContentView.h"

#include "VaultKit/VaultModel.h"
#include "app/shell/PassageNavButton.h"
#include "app/shell/QuickOpenView.h"

#include "DodozadAre/ChromeColors.h"
#include "DodozadAre/Tokens.h"
#include "app/sessions/SessionEndSheet.h"
#include "app/sessions/SessionHistorySheet.h"
#include "app/shell/ChainChip.h"
#include "app/shell/Logging.h"
#include "app/shell/ModuleRail.h"
#include "app/shell/PlaceholderSheet.h"
#include "app/shell/SessionChip.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "platform/AppNotifications.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"
#include "platform/Updater.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {
namespace {

// This setting alone decides whether the notes panel exists. The toolbar action only flips it, and
// updateNotesPanel reads it back.
constexpr const char* showNotesKey = "showNotes";

// The layout has no margins, so whichever view is put in later fills the slot edge to edge.
// replaceIn relies on every slot having this layout.
QWidget* makeSlot(const QString& name, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

// These names identify the dialogs from outside, for example in findChild or a style sheet;
// showSheet applies them over any name the factory gave.
QString sheetObjectName(ContentView::Sheet sheet) {
    switch (sheet) {
        case ContentView::Sheet::quickOpen:
            return "quickOpenSheet";
        case ContentView::Sheet::endSession:
            return "sessionEndSheet";
        case ContentView::Sheet::history:
            return "sessionHistorySheet";
        case ContentView::Sheet::modules:
            return "modulesSheet";
    }
    return {};
}

// The window that last became active; the window-scoped requests go to it alone.
QPointer<ContentView>& lastActiveWindow() {
    // A QPointer turns null when its window is destroyed, so a closed window is never mistaken for
    // the last active one. It is returned by reference so that callers can assign to it.
    static QPointer<ContentView> window;
    return window;
}

}  // namespace

// baseFont_ is taken from the application before any scaling and is not changed here afterwards,
// which gives applyTextScale a fixed starting point.
ContentView::ContentView(Models models, platform::Settings& settings, Columns initialColumns,
                         platform::Updater* updater, QWidget* parent)
    : QMainWindow(parent),
      models_(models),
      settings_(settings),
      updater_(updater),
      columns_(initialColumns),
      baseFont_(QApplication::font()) {
    setObjectName("contentView");
    openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The first window takes the role before it has been activated; later windows take it over in
    // event().
    if (!lastActiveWindow()) lastActiveWindow() = this;
    buildLayout();
    buildToolbar();
    buildMenus();
    setReadingFontChoices(installedReadingFontChoices());
    observeModels();
    installSessionSheets();
    // columns_ already holds this value, so the call sets the rail's visibility without emitting
    // columnsChanged.
    setColumns(initialColumns);
    applyTextScale();
    applyTint();
    updateTitle();
    updateNotesPanel();
    updateChapterActions();
    // Without a controller the rail keeps its placeholder label.
    if (models_.controller) setModuleRailView(new ModuleRail(*models_.controller, settings_));
    installNavigation();
    updateChips();
    connect(&platform::AppNotifications::shared(), &platform::AppNotifications::posted, this,
            &ContentView::onNotification);
    connect(&settings_, &platform::Settings::changed, this, &ContentView::onSettingChanged);
    // A filter on the application object sees the events of all its objects, which is why
    // eventFilter compares `watched` before acting.
    qApp->installEventFilter(this);
}

ContentView::~ContentView() {
    // Retired views have no parent, so Qt's cleanup of child widgets would not reach them. Entries
    // whose deferred deletion has already run read as null, and deleting null does nothing.
    for (const QPointer<QWidget>& view : std::as_const(retired_)) delete view.data();
}

// The outer splitter holds the rail and the detail; the inner one holds the pane tree and, while
// it is shown, the notes panel. Collapsing is turned off in both, so dragging a handle cannot
// shrink a column below its minimum width.
void ContentView::buildLayout() {
    columnsSplitter_ = new QSplitter(Qt::Horizontal, this);
    columnsSplitter_->setObjectName("columnsSplitter");
    columnsSplitter_->setChildrenCollapsible(false);

    railSlot_ = makeSlot("moduleRailSlot", columnsSplitter_);
    railSlot_->setMinimumWidth(railMinimumWidth);
    auto* railPlaceholder = new QLabel("Modules", railSlot_);
    railPlaceholder->setObjectName("moduleRailPlaceholder");
    railPlaceholder->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    railPlaceholder->setMargin(12);
    railSlot_->layout()->addWidget(railPlaceholder);
    // rail_ names whatever currently fills the slot, placeholder included, so that replaceIn can
    // later retire it like any other view.
    rail_ = railPlaceholder;

    // The detail keeps a 10-pixel gutter on its trailing edge only.
    auto* detail = new QWidget(columnsSplitter_);
    detail->setObjectName("detailColumn");
    auto* detailLayout = new QHBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, detailTrailingInset, 0);
    detailSplitter_ = new QSplitter(Qt::Horizontal, detail);
    detailSplitter_->setObjectName("detailSplitter");
    detailSplitter_->setChildrenCollapsible(false);
    detailLayout->addWidget(detailSplitter_);

    paneTreeSlot_ = makeSlot("paneTreeSlot", detailSplitter_);
    paneTreeSlot_->setMinimumWidth(paneTreeMinimumWidth);
    paneTreePlaceholder_ = new QLabel(paneTreeSlot_);
    paneTreePlaceholder_->setObjectName("paneTreePlaceholder");
    paneTreePlaceholder_->setAlignment(Qt::AlignCenter);
    paneTreeSlot_->layout()->addWidget(paneTreePlaceholder_);
    paneTree_ = paneTreePlaceholder_;
    detailSplitter_->addWidget(paneTreeSlot_);
    // The pane tree takes up changes in width; the notes panel gets factor 0 when it is added.
    detailSplitter_->setStretchFactor(0, 1);

    columnsSplitter_->addWidget(railSlot_);
    columnsSplitter_->addWidget(detail);
    // Index 0 is the rail and index 1 the detail: when the window is resized, the detail takes the
    // difference.
    columnsSplitter_->setStretchFactor(0, 0);
    columnsSplitter_->setStretchFactor(1, 1);
    // The rail starts at 205 beside 1235. The splitter treats these as relative weights if its
    // real width differs.
    columnsSplitter_->setSizes({railIdealWidth, 1440 - railIdealWidth});
    setCentralWidget(columnsSplitter_);
}

void ContentView::buildToolbar() {
    toolbar_ = addToolBar("Toolbar");
    toolbar_->setObjectName("contentToolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    navigatorSlot_ = makeSlot("passageNavigatorSlot", toolbar_);
    navigatorPlaceholder_ = new QToolButton(navigatorSlot_);
    navigatorPlaceholder_->setObjectName("passageNavigatorPlaceholder");
    navigatorPlaceholder_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    navigatorSlot_->layout()->addWidget(navigatorPlaceholder_);
    navigator_ = navigatorPlaceholder_;
    toolbar_->addWidget(navigatorSlot_);

    // An expanding blank pushes everything added after it to the trailing end of the toolbar.
    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);

    previousChapter_ = toolbar_->addAction("Previous Chapter");
    previousChapter_->setObjectName("previousChapterAction");
    nextChapter_ = toolbar_->addAction("Next Chapter");
    nextChapter_->setObjectName("nextChapterAction");
    notes_ = toolbar_->addAction("Notes");
    notes_->setObjectName("notesAction");
    // An icon is painted in a fixed ink, so all three must be made again when the palette changes.
    // The ink comes from the application's palette, not from the tinted one of this window.
    const auto tintSymbols = [this] {
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        previousChapter_->setIcon(platform::SymbolIcon::icon("chevron.left", 14, ink));
        nextChapter_->setIcon(platform::SymbolIcon::icon("chevron.right", 14, ink));
        notes_->setIcon(platform::SymbolIcon::icon("note.text", 14, ink));
    };
    platform::AppearanceFollower::applyAndFollow(this, tintSymbols);
    notes_->setCheckable(true);
    notes_->setToolTip("Show notes for this chapter (Shift+Ctrl+N)");

    chipsSlot_ = new QWidget(toolbar_);
    chipsSlot_->setObjectName("toolbarChipsSlot");
    auto* chipsLayout = new QHBoxLayout(chipsSlot_);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(6);
    toolbar_->addWidget(chipsSlot_);

    connect(previousChapter_, &QAction::triggered, this, [this] {
        if (models_.controller) models_.controller->navigator().previousChapter();
    });
    connect(nextChapter_, &QAction::triggered, this, [this] {
        if (models_.controller) models_.controller->navigator().nextChapter();
    });
    // The click has already flipped the action's own check mark, but the handler goes by the
    // stored setting. updateNotesPanel then sets the mark from that setting; setChecked does not
    // emit triggered, so this cannot loop.
    connect(notes_, &QAction::triggered, this,
            [this] { settings_.setValue(showNotesKey, !settings_.boolValue(showNotesKey, false)); });
}

void ContentView::installSessionSheets() {
    if (!models_.sessions) return;
    // The factory may run long after this call. If the model is gone by then, the QPointer is
    // null, the factory returns null and showSheet opens nothing.
    QPointer<desk::SessionModel> sessions(models_.sessions);
    platform::Settings* settings = &settings_;
    setSheetFactory(Sheet::endSession, [sessions, settings](QWidget* parent) -> QDialog* {
        return sessions ? new SessionEndSheet(*sessions, *settings, parent) : nullptr;
    });
    setSheetFactory(Sheet::history, [sessions, settings](QWidget* parent) -> QDialog* {
        return sessions ? new SessionHistorySheet(*sessions, *settings, parent) : nullptr;
    });
}

void ContentView::installNavigation() {
    if (!models_.controller) return;
    QPointer<desk::LayoutController> controller(models_.controller);
    QPointer<VaultKit::VaultModel> vault(models_.vault);
    platform::Settings* settings = &settings_;
    // Only the controller is required; the vault is passed on as a pointer and may be null.
    setSheetFactory(Sheet::quickOpen, [controller, vault, settings](QWidget* parent) -> QDialog* {
        return controller ? new QuickOpenView(*controller, vault.data(), *settings, parent) : nullptr;
    });
    // The navigator button needs both models. With either missing, the placeholder button stays
    // and goes on showing the title.
    if (models_.reader)
        setPassageNavigator(new PassageNavButton(*models_.reader, *models_.controller, settings_));
}

// Each model is optional. The window is the context of each connection, so Qt drops them when the
// window is destroyed.
void ContentView::observeModels() {
    if (models_.controller)
        connect(&models_.controller->threads(), &desk::DeskThreads::followedChainChanged, this,
                &ContentView::updateChips);
    if (models_.sessions)
        connect(models_.sessions, &desk::SessionModel::activeSessionChanged, this, &ContentView::updateChips);
    if (models_.reader) {
        connect(models_.reader, &desk::ReaderModel::changed, this, [this] {
            updateTitle();
            updateChapterActions();
        });
    }
}

// Null while the slot still holds the placeholder or some other kind of view.
ModuleRail* ContentView::moduleRail() const { return qobject_cast<ModuleRail*>(rail_); }
ChainChip* ContentView::chainChip() const { return chainChip_; }
SessionChip* ContentView::sessionChip() const { return sessionChip_; }

// The thread chip while a thread is followed, the session chip while a session runs.
void ContentView::updateChips() {
    // The cast is valid because buildToolbar gave this slot a QHBoxLayout; insertWidget below is
    // not part of the plain QLayout interface.
    auto* layout = static_cast<QHBoxLayout*>(chipsSlot_->layout());
    desk::LayoutController* controller = models_.controller;
    // The conditional yields a temporary, and binding it to a const reference keeps it alive to
    // the end of the method.
    const auto& chain = controller ? controller->threads().followedChain()
                                   : std::optional<desk::DeskThreads::FollowedChain>();
    if (chain && chainChip_) {
        chainChip_->setChain(*chain);
    } else if (chain) {
        // The callbacks act on the model alone and do not touch the chip. It is updated or removed
        // when followedChainChanged runs this method again.
        QPointer<desk::LayoutController> weak(controller);
        chainChip_ = new ChainChip(
            *chain,
            [weak](int delta) {
                if (weak) weak->threads().stepChain(delta);
            },
            [weak] {
                if (weak) weak->threads().setFollowedChain(std::nullopt);
            },
            settings_, chipsSlot_);
        // Position 0 keeps the thread chip ahead of the session chip, whichever of them appeared
        // first.
        layout->insertWidget(0, chainChip_);
    } else if (chainChip_) {
        // Deferred: the chip's own stop button may have asked for this.
        chainChip_->hide();
        chainChip_->deleteLater();
        // Cleared at once, without waiting for the deletion: if a thread is followed again before
        // then, the next call must build a new chip and not update the one about to go.
        chainChip_ = nullptr;
    }

    const auto& session =
        models_.sessions ? models_.sessions->activeSession() : std::optional<corpus::StudySession>();
    if (session) {
        // The model counts seconds and Qt milliseconds: a start of 90 becomes 90000.
        const QDateTime started = QDateTime::fromMSecsSinceEpoch(qint64(session->started * 1000));
        if (sessionChip_) {
            sessionChip_->setStartedAt(started);
        } else {
            // sessionClock is looked up at each reading, so a clock set after the chip was made
            // still takes effect. While none is set, the system time is used.
            sessionChip_ = new SessionChip(
                started, [this] { showSheet(Sheet::endSession); }, settings_,
                [this] { return sessionClock ? sessionClock() : QDateTime::currentDateTime(); }, chipsSlot_);
            layout->addWidget(sessionChip_);
        }
    } else if (sessionChip_) {
        // Removed in the same deferred way as the thread chip, since a signal from the chip may
        // still be running.
        sessionChip_->hide();
        sessionChip_->deleteLater();
        sessionChip_ = nullptr;
    }
}

void ContentView::updateTitle() {
    const QString title = models_.reader ? models_.reader->referenceTitle() : QString();
    setWindowTitle(title);
    // Each placeholder pointer becomes null once a real view has taken its slot; from then on only
    // the window title is set here.
    if (paneTreePlaceholder_) paneTreePlaceholder_->setText(title);
    if (navigatorPlaceholder_) navigatorPlaceholder_->setText(title);
}

void ContentView::updateChapterActions() {
    // Both actions work through the controller's navigator, so without a controller they are
    // disabled.
    const bool hasController = models_.controller != nullptr;
    previousChapter_->setEnabled(hasController);
    nextChapter_->setEnabled(hasController);
}

void ContentView::onSettingChanged(const QString& key) {
    // The menus are refreshed for any key; only the two keys below change the window itself.
    updateMenuStates();
    if (key == desk::uiTextScaleKey)
        applyTextScale();
    else if (key == showNotesKey)
        updateNotesPanel();
}

void ContentView::applyTextScale() {
    scale_ = desk::currentUITextScale(settings_);
    // Scaling starts from the unscaled font each time, so repeated changes do not multiply.
    QFont font = baseFont_;
    // A QFont is sized in points or in pixels, and the unit not in use reads as -1. Pixel sizes
    // are whole numbers, so a scaled 14.3 is set as 14.
    if (baseFont_.pointSizeF() > 0)
        font.setPointSizeF(desk::scaled(baseFont_.pointSizeF(), scale_));
    else if (baseFont_.pixelSize() > 0)
        font.setPixelSize(qRound(desk::scaled(baseFont_.pixelSize(), scale_)));
    setFont(font);
}

QColor ContentView::accentColor() const {
    return DodozadAre::Tokens::accent().resolve(DodozadAre::Tokens::appearanceOf(QApplication::palette()));
}

// The accent tints selections, checked buttons and links of the whole window, in the light or dark
// value that the application's palette calls for.
void ContentView::applyTint() {
    // Starting from the application's palette drops the earlier tint, so no colours of the
    // previous light or dark appearance are left behind. The disabled group keeps its ordinary
    // colours.
    QPalette tinted = QApplication::palette();
    const QColor accent = accentColor();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        tinted.setColor(group, QPalette::Highlight, accent);
        tinted.setColor(group, QPalette::Link, accent);
    }
    setPalette(tinted);
}

bool ContentView::event(QEvent* event) {
    // Remembered so that requests still find a window while no window of the application is
    // active.
    if (event->type() == QEvent::WindowActivate) lastActiveWindow() = this;
    return QMainWindow::event(event);
}

bool ContentView::isCurrentWindow() const {
    // The active window may be a sheet or another dialog. Walking up its parents finds the study
    // window it belongs to, and only that window answers true.
    if (QWidget* active = QApplication::activeWindow()) {
        for (QWidget* w = active; w; w = w->parentWidget())
            if (auto* window = qobject_cast<const ContentView*>(w)) return window == this;
    }
    // Reached when the active window belongs to no study window, or when none is active. If the
    // last active window has been destroyed, any remaining window answers true.
    return !lastActiveWindow() || lastActiveWindow() == this;
}

// The application object itself is told of palette changes; a window with its own palette is not.
bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    // applyTint sets only this window's palette, which raises no ApplicationPaletteChange, so it
    // does not call itself again. Events are observed here and not consumed.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) applyTint();
    if (watched == rail_ && event->type() == QEvent::LayoutRequest) fitRailWidth();
    return QMainWindow::eventFilter(watched, event);
}

// Visibility is applied even when the value is unchanged, which the constructor depends on; the
// signal is emitted only for a real change.
void ContentView::setColumns(Columns columns) {
    const bool changed = columns != columns_;
    columns_ = columns;
    railSlot_->setVisible(columns_ == Columns::all);
    if (changed) emit columnsChanged(columns_);
}

void ContentView::toggleColumns() {
    setColumns(columns_ == Columns::detailOnly ? Columns::all : Columns::detailOnly);
}

QString ContentView::sheetTitle(Sheet sheet) {
    switch (sheet) {
        case Sheet::quickOpen:
            return "Quick Open";
        case Sheet::endSession:
            return "End Study Session";
        case Sheet::history:
            return "Session History";
        case Sheet::modules:
            return "Data Modules";
    }
    return {};
}

// Takes effect at the next showSheet; a dialog that is already open stays as it is.
void ContentView::setSheetFactory(Sheet sheet, SheetFactory factory) {
    sheetFactories_[sheet] = std::move(factory);
}

// A closed dialog lives on, hidden, until its deferred deletion runs. Testing visibility as well
// as existence makes it count as closed at once.
bool ContentView::isSheetShown(Sheet sheet) const {
    const QPointer<QDialog> dialog = sheets_.value(sheet);
    return dialog && dialog->isVisible();
}

QDialog* ContentView::sheet(Sheet sheet) const { return sheets_.value(sheet); }

void ContentView::showSheet(Sheet sheet) {
    if (isSheetShown(sheet)) return;
    // Reaching this point with a dialog still recorded means it is no longer visible, so it is
    // discarded and a fresh one is built.
    if (QDialog* stale = sheets_.value(sheet)) stale->deleteLater();
    const SheetFactory factory = sheetFactories_.value(sheet);
    // Having no factory gives a placeholder sheet, while a factory that returns null means there
    // is nothing to show: no dialog opens and no signal is emitted.
    QDialog* dialog = factory ? factory(this) : makePlaceholderSheet(sheetTitle(sheet), this);
    if (!dialog) return;
    dialog->setObjectName(sheetObjectName(sheet));
    // Blocks this window only; other study windows stay usable.
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself after closing, which is why sheets_ holds QPointers.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    sheets_[sheet] = dialog;
    connect(dialog, &QDialog::finished, this, [this, sheet] { emit sheetShownChanged(sheet, false); });
    // open() returns at once, so the signal below reports the sheet as shown while it is still up.
    // The matching false comes from finished.
    dialog->open();
    emit sheetShownChanged(sheet, true);
}

void ContentView::onNotification(const QString& name, const QVariantMap& userInfo) {
    Q_UNUSED(userInfo);
    // Each of these opens or changes something of one window: the one the reader is working in.
    static const QStringList windowScoped{
        notification::quickOpenRequested, notification::showSessionHistory, notification::endSessionRequested,
        notification::manageModulesRequested, notification::toggleModuleRail};
    // Every window receives each notification, so without this test one request would open a sheet
    // in all of them.
    if (windowScoped.contains(name) && !isCurrentWindow()) return;
    try {
        if (name == notification::quickOpenRequested) {
            showSheet(Sheet::quickOpen);
        } else if (name == notification::showSessionHistory) {
            showSheet(Sheet::history);
        } else if (name == notification::endSessionRequested) {
            // With no session running there is nothing to end, and the request is ignored.
            if (models_.sessions && models_.sessions->activeSession()) showSheet(Sheet::endSession);
        } else if (name == notification::manageModulesRequested) {
            // Runs before the sheet is built, so that the sheet opens on the refreshed state. The
            // test matters because calling an empty std::function throws.
            if (refreshModules) refreshModules();
            showSheet(Sheet::modules);
        } else if (name == notification::toggleModuleRail) {
            toggleColumns();
        }
    } catch (const std::exception& error) {
        // A failing sheet must not take the event loop down; the request simply has no effect.
        qCWarning(appLog, "%s: %s", qPrintable(name), error.what());
    }
}

// `current` refers to the caller's member, which is updated here. Passing the view already in
// place must do nothing, or it would be retired while still in use.
void ContentView::replaceIn(QWidget* slot, QWidget*& current, QWidget* view) {
    if (!view || view == current) return;
    // Deferred: the old view may be the sender of whatever led here.
    if (current) retire(current);
    // The slot becomes the parent and so owns the view from here on.
    view->setParent(slot);
    slot->layout()->addWidget(view);
    current = view;
}

void ContentView::setPaneTreeView(QWidget* view) {
    // This is a plain pointer and does not clear itself. It is dropped before the label is
    // retired, so that updateTitle does not write to a deleted widget.
    if (paneTree_ == paneTreePlaceholder_) paneTreePlaceholder_ = nullptr;
    replaceIn(paneTreeSlot_, paneTree_, view);
}

void ContentView::setModuleRailView(QWidget* view) {
    // The view must not be null, because the event filter is installed on it directly afterwards.
    replaceIn(railSlot_, rail_, view);
    // Its rows are measured from their names at the interface scale: the column widens to hold them.
    view->installEventFilter(this);
    fitRailWidth();
}

void ContentView::fitRailWidth() {
    // A rail that needs 230 gets 230; one that needs 150, or gives no hint (-1), gets the minimum
    // of 180.
    const int wanted = std::max(railMinimumWidth, rail_ ? rail_->minimumSizeHint().width() : 0);
    // Setting the width only when it differs keeps a layout request from causing another one
    // through eventFilter.
    if (railSlot_->minimumWidth() != wanted) railSlot_->setMinimumWidth(wanted);
}

void ContentView::setPassageNavigator(QWidget* view) {
    // As in setPaneTreeView, the plain pointer is forgotten before its button is retired.
    if (navigator_ == navigatorPlaceholder_) navigatorPlaceholder_ = nullptr;
    replaceIn(navigatorSlot_, navigator_, view);
}

void ContentView::setNotesPanelFactory(std::function<QWidget*()> factory) {
    notesPanelFactory_ = std::move(factory);
    // The old panel has to go first, because updateNotesPanel keeps any panel it finds. The new
    // factory is called right away if the setting is on, otherwise when it is next turned on.
    removeNotesPanel();
    updateNotesPanel();
}

// Deferred: the request may come from inside the panel itself.
void ContentView::removeNotesPanel() {
    if (!notesPanel_) return;
    retire(notesPanel_);
    // Cleared immediately, so that turning the notes off and on again before the deletion runs
    // builds a new panel.
    notesPanel_ = nullptr;
}

void ContentView::retire(QWidget* view) {
    // Hidden before it loses its parent, because a widget without a parent is a window of its own.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
    // Drops the entries whose views are already deleted, so the list does not grow with each swap.
    retired_.removeAll(QPointer<QWidget>());
    retired_.append(view);
}

// Can be called at any time: it brings the check mark and the panel into line with the setting and
// leaves an existing panel alone.
void ContentView::updateNotesPanel() {
    const bool show = settings_.boolValue(showNotesKey, false);
    notes_->setChecked(show);
    if (!show) {
        removeNotesPanel();
        return;
    }
    if (notesPanel_) return;
    // A missing factory and one that returns null are treated alike: a plain label stands in.
    QWidget* panel = notesPanelFactory_ ? notesPanelFactory_() : nullptr;
    if (!panel) {
        auto* placeholder = new QLabel("Chapter notes");
        placeholder->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        placeholder->setMargin(12);
        panel = placeholder;
    }
    panel->setObjectName("notesPanel");
    panel->setMinimumWidth(notesMinimumWidth);
    panel->setMaximumWidth(notesMaximumWidth);
    detailSplitter_->addWidget(panel);
    // The panel is always at index 1, since the pane tree is index 0 and a retired panel has
    // already left the splitter.
    detailSplitter_->setStretchFactor(1, 0);
    // Before the first layout the splitter may be narrower than its contents need, so at least 420
    // + 340 = 760 is assumed. A width of 1000 is split into 660 and 340, a width of 100 into 420
    // and 340.
    const int total = std::max(detailSplitter_->width(), paneTreeMinimumWidth + notesIdealWidth);
    detailSplitter_->setSizes({total - notesIdealWidth, notesIdealWidth});
    notesPanel_ = panel;
}

}  // namespace app
