/*
 * Shows the buttons that suit a pane's active tab and turns clicks into changes of the desk or the
 * settings. The constructor builds the widgets and connections once; setPane then stores the pane,
 * its active tab and the interface scale, from which updateButtons and rebuildMenus draw
 * everything. Clicks do not repaint the row themselves: the new state comes back through setPane,
 * through the history signals or when a menu opens. The environment needs a controller before
 * setPane is called or a menu is built.
 */
#include "app/panes/PaneToolbar.h"

#include "DodozadAre/ChromeColors.h"
#include "app/panes/PaneView.h"
#include "app/tabs/PaneEnvironment.h"
#include "corpus/VerseRef.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/ScriptureTabState.h"
#include "desk/StoreRegistry.h"
#include "desk/TabKindPolicy.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace app {

using layout_model::TabDescriptor;
using layout_model::TabKind;
using platform::SymbolIcon;

namespace {

// Sizes at interface scale 1, multiplied by scale_ in updateButtons. At a factor of 1.25 the
// control width is 37.5, which rounds to 38; the symbol sizes stay fractional.
constexpr double controlWidthBase = 30;
constexpr double symbolBase = 13;
constexpr double chevronBase = 12;

// PaneView listens for changes of these same three keys and then hands the pane over again, which
// is how a choice made in one pane's menu reaches the other toolbars.
const QString textStyleKey = QString::fromLatin1(desk::ReadingPreferences::textStyleKey);
const QString readingFlowKey = QString::fromLatin1(desk::ReadingPreferences::readingFlowKey);
const QString bodySizeKey = QString::fromLatin1(desk::ReadingPreferences::bodySizeKey);

}  // namespace

// The environment is kept by reference and must outlive the toolbar. Icons, widths and visibility
// are not set here; they wait for the first updateButtons.
PaneToolbar::PaneToolbar(const PaneEnvironment& env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("paneToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    back_ = makeButton(QStringLiteral("historyBack"));
    back_->setToolTip(QStringLiteral("Back — the verse you came from (Alt+Left)"));
    back_->setAccessibleName(QStringLiteral("Back in reading history"));
    forward_ = makeButton(QStringLiteral("historyForward"));
    forward_->setToolTip(QStringLiteral("Forward (Alt+Right)"));
    forward_->setAccessibleName(QStringLiteral("Forward in reading history"));
    // Back and Forward share a holder of their own. Adding them to its layout makes it their
    // parent, and updateButtons hides both by hiding that parent, so they must stay together in
    // it.
    auto* history = new QWidget(this);
    auto* historyRow = new QHBoxLayout(history);
    historyRow->setContentsMargins(0, 0, 0, 0);
    historyRow->setSpacing(2);
    historyRow->addWidget(back_);
    historyRow->addWidget(forward_);
    row->addWidget(history);
    connect(back_, &QToolButton::clicked, this,
            [this] { later([](desk::LayoutController& c) { c.navigator().goBack(); }); });
    connect(forward_, &QToolButton::clicked, this,
            [this] { later([](desk::LayoutController& c) { c.navigator().goForward(); }); });
    // The history buttons follow the stacks themselves: the pane tree does not render again for them.
    if (desk::LayoutController* controller = env_.controller) {
        // Touches the enabled state alone. updateButtons sets the same two states when a pane is
        // handed over, so the rule must stay the same in both places.
        const auto updateHistory = [this, controller] {
            back_->setEnabled(!controller->history().backStack().isEmpty());
            forward_->setEnabled(!controller->history().forwardStack().isEmpty());
        };
        connect(&controller->history(), &desk::DeskHistory::backStackChanged, this, updateHistory);
        connect(&controller->history(), &desk::DeskHistory::forwardStackChanged, this, updateHistory);
    }

    sync_ = makeButton(QStringLiteral("syncToggle"));
    row->addWidget(sync_);
    connect(sync_, &QToolButton::clicked, this, [this] {
        if (!tab_) return;
        // The policy returns the state values to write, and an empty map means this tab has
        // nothing to toggle. The tab's id and the map are copied because tab_ may be replaced
        // before the change runs.
        const QMap<QString, QString> toggled = desk::TabKindPolicy::followToggle(*tab_);
        if (toggled.isEmpty()) return;
        const QUuid id = tab_->id;
        later([id, toggled](desk::LayoutController& c) { desk::TabStateEdit::write(&c, id, toggled); });
    });

    textSettings_ = makeButton(QStringLiteral("textSettingsButton"));
    textSettings_->setToolTip(QStringLiteral("Text settings for this pane"));
    textSettings_->setAccessibleName(QStringLiteral("Text settings"));
    textMenu_ = new QMenu(textSettings_);
    textMenu_->setObjectName(QStringLiteral("textSettingsMenu"));
    textSettings_->setMenu(textMenu_);
    textSettings_->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(textSettings_);

    addTab_ = makeButton(QStringLiteral("addTabButton"));
    addTab_->setAccessibleName(QStringLiteral("Add tab"));
    addTab_->setToolTip(QStringLiteral("Add tab"));
    addMenu_ = new QMenu(addTab_);
    addMenu_->setObjectName(QStringLiteral("addTabMenu"));
    addTab_->setMenu(addMenu_);
    addTab_->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(addTab_);

    // Whatever changed since the row was last given its pane (the vault, a store) shows on opening.
    connect(textMenu_, &QMenu::aboutToShow, this, &PaneToolbar::rebuildMenus);
    // The signal comes before the menu is shown, so replacing the entries at this point is not
    // seen by the user. Opening either menu rebuilds both.
    connect(addMenu_, &QMenu::aboutToShow, this, &PaneToolbar::rebuildMenus);
    // The symbols are tinted when the buttons are updated (the menus' when they open).
    platform::AppearanceFollower::follow(this, [this] {
        // updateButtons dereferences the controller without a check, so this guard is needed for a
        // toolbar that has none.
        if (env_.controller) updateButtons();
    });
}

QToolButton* PaneToolbar::makeButton(const QString& objectName) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    // Reachable with the Tab key, but a mouse click does not take the keyboard focus away from the
    // tab's body.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The menu buttons draw no arrow: the symbol says it all.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

// Runs the change from the event loop, after the click handler has returned. The change must
// capture copies and not this, since the toolbar may be gone by then. The controller is watched as
// well: if it is destroyed first, the change is dropped.
void PaneToolbar::later(std::function<void(desk::LayoutController&)> change) {
    QPointer<desk::LayoutController> controller(env_.controller);
    QTimer::singleShot(0, controller, [controller, change = std::move(change)] {
        if (controller) change(*controller);
    });
}

// Scripture and Research open the list and Notes Browser closes it, whatever is open; the others
// each depend on a store, and the apparatus store brings two. With just the dictionary and
// apparatus stores open the list is Scripture, Research, Dictionary, People & Places, Topics,
// Notes Browser. Canvas and single-note tabs are not offered.
QList<std::pair<TabKind, QString>> PaneToolbar::addableTabs(const desk::LayoutController& controller) {
    const desk::StoreRegistry& stores = controller.stores();
    QList<std::pair<TabKind, QString>> items{{TabKind::scripture, QStringLiteral("Scripture Tab")},
                                             {TabKind::search, QStringLiteral("Research Tab")}};
    if (stores.dictionary()) items.append({TabKind::dictionary, QStringLiteral("Dictionary Tab")});
    if (stores.strongs()) items.append({TabKind::workbench, QStringLiteral("Word Workbench Tab")});
    if (stores.apparatus()) {
        items.append({TabKind::people, QStringLiteral("People & Places Tab")});
        items.append({TabKind::topics, QStringLiteral("Topics Tab")});
    }
    if (stores.commentary()) items.append({TabKind::commentary, QStringLiteral("Commentary Tab")});
    if (stores.library()) items.append({TabKind::library, QStringLiteral("Library Tab")});
    if (stores.geo()) items.append({TabKind::map, QStringLiteral("Atlas Tab")});
    items.append({TabKind::notes, QStringLiteral("Notes Browser Tab")});
    return items;
}

double PaneToolbar::bodySize() const {
    return env_.settings ? desk::ReadingPreferences::storedBodySize(*env_.settings)
                         : desk::ReadingPreferences::defaultBodySize;
}

// The three fields must be set before updateButtons, which reads them. Menus already built are
// refreshed too, but not while one of them is open, since a rebuild would delete the entries under
// the user's pointer; an open menu catches up the next time it opens.
void PaneToolbar::setPane(const layout_model::Pane& pane) {
    pane_ = pane;
    tab_ = pane_.activeTabDescriptor();
    scale_ = env_.settings ? desk::factor(desk::currentUITextScale(*env_.settings)) : 1.0;
    updateButtons();
    // Menus nobody has asked for yet wait until they are: a pane's first showing needs none.
    if (menusBuilt_ && !textMenu_->isVisible() && !addMenu_->isVisible()) rebuildMenus();
}

QMenu* PaneToolbar::textSettingsMenu() {
    if (!menusBuilt_) rebuildMenus();
    return textMenu_;
}

QMenu* PaneToolbar::addTabMenu() {
    if (!menusBuilt_) rebuildMenus();
    return addMenu_;
}

void PaneToolbar::updateButtons() {
    const QPalette& pal = palette();
    // Canvas stands in for a pane without tabs, so the tests below also check tab_ wherever the
    // difference matters.
    const TabKind kind = tab_ ? tab_->kind : TabKind::canvas;
    const desk::LayoutController& controller = *env_.controller;
    const int width = int(std::lround(controlWidthBase * scale_));
    const double symbol = symbolBase * scale_;
    const double chevron = chevronBase * scale_;

    const bool scripture = tab_ && kind == TabKind::scripture;
    back_->parentWidget()->setVisible(scripture);
    back_->setIcon(SymbolIcon::icon(QStringLiteral("chevron.backward"), chevron,
                                    DodozadAre::chrome::secondary(pal), SymbolIcon::Weight::medium));
    forward_->setIcon(SymbolIcon::icon(QStringLiteral("chevron.forward"), chevron,
                                       DodozadAre::chrome::secondary(pal), SymbolIcon::Weight::medium));
    // A unit square times the side gives a square icon. These two use the smaller chevron size and
    // get no fixed width, so they are left out of the loop at the end.
    for (QToolButton* b : {back_, forward_}) b->setIconSize(QSize(1, 1) * SymbolIcon::sideFor(chevron));
    back_->setEnabled(!controller.history().backStack().isEmpty());
    forward_->setEnabled(!controller.history().forwardStack().isEmpty());

    // Only the presence of a key matters here: a kind that has one gets the sync button, and
    // isFollowing then reads the tab's actual state.
    const std::optional<QString> key = tab_ ? desk::TabKindPolicy::followKey(kind) : std::nullopt;
    sync_->setVisible(key.has_value());
    if (key) {
        const bool on = desk::TabKindPolicy::isFollowing(*tab_);
        sync_->setIcon(
            SymbolIcon::icon(QStringLiteral("dot.radiowaves.left.and.right"), symbol,
                             on ? DodozadAre::chrome::accent(pal) : DodozadAre::chrome::secondary(pal)));
        // The button is not checkable, so the state is kept as a property beside the tint.
        sync_->setProperty("on", on);
        // One button serves two directions: a scripture tab sends its position out, while the
        // other kinds follow the reading pane. The texts differ for that reason, though the click
        // handler is the same.
        if (kind == TabKind::scripture) {
            sync_->setToolTip(
                on ? QStringLiteral("Sync scroll: broadcasting the visible verse to commentary "
                                    "panes — click to stop")
                   : QStringLiteral("Sync scroll: broadcast the visible verse to commentary panes"));
            sync_->setAccessibleName(QStringLiteral("Broadcast scroll position"));
        } else {
            sync_->setToolTip(on ? QStringLiteral("Sync: following the reading pane — click to stop")
                                 : QStringLiteral("Sync: follow the reading pane as you read"));
            sync_->setAccessibleName(QStringLiteral("Follow reading pane"));
        }
    }

    // Hidden for the notes browser and for a pane with no tab at all. The add button has no such
    // test, so an empty pane can still be given a tab.
    textSettings_->setVisible(tab_ && kind != TabKind::notes);
    textSettings_->setIcon(
        SymbolIcon::icon(QStringLiteral("ellipsis.circle"), symbol, DodozadAre::chrome::secondary(pal)));
    addTab_->setIcon(SymbolIcon::icon(QStringLiteral("plus"), symbol, DodozadAre::chrome::secondary(pal),
                                      SymbolIcon::Weight::medium));
    for (QToolButton* b : {sync_, textSettings_, addTab_}) {
        b->setFixedWidth(width);
        b->setIconSize(QSize(1, 1) * SymbolIcon::sideFor(symbol));
    }
}

// Fills both menus from scratch. Clearing a menu deletes the actions it owns and their connections
// with them, so handlers do not pile up from one build to the next. No pointer to an action may be
// kept across a call.
void PaneToolbar::rebuildMenus() {
    menusBuilt_ = true;
    const desk::LayoutController& controller = *env_.controller;
    platform::Settings* settings = env_.settings;

    textMenu_->clear();
    const double size = bodySize();
    QAction* larger = textMenu_->addAction(QStringLiteral("Larger Text"));
    larger->setObjectName(QStringLiteral("largerText"));
    connect(larger, &QAction::triggered, this,
            [this] { later([](desk::LayoutController& c) { c.adjustBodySize(1); }); });
    QAction* smaller = textMenu_->addAction(QStringLiteral("Smaller Text"));
    smaller->setObjectName(QStringLiteral("smallerText"));
    connect(smaller, &QAction::triggered, this,
            [this] { later([](desk::LayoutController& c) { c.adjustBodySize(-1); }); });
    // A disabled entry that serves as a label. The size is rounded for display only: 15.6 reads as
    // 16 pt.
    QAction* readout = textMenu_->addAction(QString::asprintf("%.0f pt · everywhere", size));
    readout->setObjectName(QStringLiteral("bodySizeReadout"));
    readout->setEnabled(false);
    QAction* reset = textMenu_->addAction(QStringLiteral("Reset to 14 pt"));
    reset->setObjectName(QStringLiteral("resetBodySize"));
    // Greyed out when there is nothing to reset: at a size of 14 it is disabled, at 15 enabled.
    // Without settings bodySize returns the default, so it is disabled then too.
    reset->setEnabled(size != desk::ReadingPreferences::defaultBodySize);
    // Reset and the choices below write straight to the settings, not through later, and do
    // nothing when there are none.
    connect(reset, &QAction::triggered, this, [settings] {
        if (settings) settings->setValue(bodySizeKey, desk::ReadingPreferences::defaultBodySize);
    });

    if (tab_ && tab_->kind == TabKind::scripture) {
        // Adds a titled group of entries of which one at a time can be checked. With no stored
        // text style the fallback "dialogue" is current, so Dialogue Typography is checked; a
        // stored value that matches no entry leaves them all unchecked. The outer lambda may
        // capture by reference because it is called only within this method, but the handlers
        // outlive it and need copies.
        const auto choice = [&](const QString& title, const QString& key, const QString& fallback,
                                const QList<std::pair<QString, QString>>& items) {
            textMenu_->addSection(title);
            auto* group = new QActionGroup(textMenu_);
            const QString current = settings ? settings->stringValue(key, fallback) : fallback;
            for (const auto& [label, value] : items) {
                QAction* item = textMenu_->addAction(label);
                item->setObjectName(key + u'.' + value);
                item->setCheckable(true);
                item->setChecked(current == value);
                group->addAction(item);
                connect(item, &QAction::triggered, this, [settings, key, value] {
                    if (settings) settings->setValue(key, value);
                });
            }
        };
        textMenu_->addSeparator();
        choice(QStringLiteral("Text"), textStyleKey, QStringLiteral("dialogue"),
               {{QStringLiteral("Dialogue Typography"), QStringLiteral("dialogue")},
                {QStringLiteral("Traditional Verses"), QStringLiteral("traditional")}});
        textMenu_->addSeparator();
        QAction* study = textMenu_->addAction(QStringLiteral("Start Passage Study"));
        study->setObjectName(QStringLiteral("startPassageStudy"));
        // A study note needs a vault that has a location, so having the vault model alone is not
        // enough.
        study->setEnabled(controller.vault() && controller.vault()->vaultURL().has_value());
        // Book and chapter are taken when the menu is built, and that happens at each opening, so
        // the note is for the chapter current at that moment even if the reader moves on before
        // the change runs.
        const auto [book, chapter] = desk::ScriptureTabState::chapter(tab_, controller.reader());
        connect(study, &QAction::triggered, this, [this, book, chapter] {
            later([book, chapter](desk::LayoutController& c) { c.opener().newStudyNote(book, chapter); });
        });
        choice(QStringLiteral("Reading Flow"), readingFlowKey, QStringLiteral("continuous"),
               {{QStringLiteral("Paged Chapters"), QStringLiteral("paged")},
                {QStringLiteral("Continuous Scroll"), QStringLiteral("continuous")}});
    }

    addMenu_->clear();
    // Copied so that the new tab goes to the pane this menu was built for, even if pane_ changes
    // before the controller gets the request.
    const QUuid paneID = pane_.id;
    const QPalette& pal = palette();
    for (const auto& [kind, title] : addableTabs(controller)) {
        // A menu takes "&" as a mnemonic mark: doubled, it shows as itself.
        QAction* item = addMenu_->addAction(QString(title).replace(u'&', QStringLiteral("&&")));
        // Named after the kind and not the title, so rewording an entry leaves its object name
        // alone.
        item->setObjectName(QStringLiteral("addTab.") + layout_model::rawValue(kind));
        // Drawn at a fixed 12, without scale_, and in the palette's colours at the time of the
        // build; a change of appearance shows here at the next rebuild.
        item->setIcon(
            SymbolIcon::icon(desk::TabKindPolicy::icon(kind), 12, DodozadAre::chrome::secondary(pal)));
        connect(item, &QAction::triggered, this, [this, kind, paneID] {
            later([kind, paneID](desk::LayoutController& c) { c.addTab(kind, paneID); });
        });
    }
}

}  // namespace app
