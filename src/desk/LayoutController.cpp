/*
 * Holds the layout tree and changes it by one pattern: copy a pane or the whole tree, edit the
 * copy, then hand it to setLayout, which stores it, schedules the save and emits the signal.
 * Operations that change what is shown next set the active pane, and several then let the
 * navigator bring the reader to the active tab. That order matters, since the active pane is
 * looked up in the layout already stored. Whole-desk changes go the same way, with one replaced
 * desk kept for undo.
 */
#include "desk/LayoutController.h"

#include "corpus/VerseID.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/SplitRatios.h"
#include "desk/TabKindPolicy.h"
#include "layout_model/SeedLayouts.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <algorithm>

namespace desk {

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::SplitEdge;
using layout_model::TabDescriptor;
using layout_model::TabKind;

LayoutController::LayoutController(ReaderModel& reader, VaultModel* vault, StoreRegistry& stores, bool uiTest,
                                   QObject* parent)
    : QObject(parent),
      reader_(reader),
      vault_(vault),
      stores_(stores),
      uiTest_(uiTest),
      persistence_(std::make_unique<DeskPersistence>(uiTest)),
      history_(std::make_unique<DeskHistory>()),
      navigator_(std::make_unique<DeskNavigator>(*this)),
      opener_(std::make_unique<TabOpener>(*this)),
      threads_(std::make_unique<DeskThreads>(*this)) {
    // Read before the restore because a seeded desk needs it. The steps below depend on each
    // other: the layout must be in place before its first pane can be activated, and a pane must
    // be active before the navigator can follow its tab.
    const QString position = currentPosition();
    std::optional<Layout> restored = persistence_->restoreLaunchLayout();
    // Assigned directly and not through setLayout, so the restored or seeded desk emits no
    // layoutChanged.
    layout_ = restored ? std::move(*restored) : layout_model::SeedLayouts::single(position);
    activateFirstPane();
    navigator_->syncReaderToActiveTab();
    constructed_ = true;

    // A change made just before quitting would otherwise be lost with the pending timer.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { persistence_->flush(); });
}

LayoutController::~LayoutController() = default;

// --- Published state ---

void LayoutController::setLayout(Layout layout) {
    layout_ = std::move(layout);
    // Until the constructor sets constructed_, an assignment schedules nothing, so merely starting
    // up does not write the file again.
    if (constructed_) persistence_->scheduleSave(layout_);
    emit layoutChanged();
}

void LayoutController::setActivePaneID(std::optional<QUuid> id) {
    activePaneID_ = id;
    if (activePaneID_) {
        // Removing the id before prepending it keeps the list free of duplicates: with A, B, C in
        // the list, activating C gives C, A, B. Setting no active pane leaves the list as it was.
        recentPaneIDs_.removeAll(*activePaneID_);
        recentPaneIDs_.prepend(*activePaneID_);
        while (recentPaneIDs_.size() > maxRecentPanes) recentPaneIDs_.removeLast();
    }
    emit activePaneIDChanged();
}

void LayoutController::setVisibleVerseID(std::optional<std::int64_t> id) {
    visibleVerseID_ = id;
    emit visibleVerseIDChanged();
}

void LayoutController::setLastNoteRelPath(std::optional<QString> path) {
    lastNoteRelPath_ = std::move(path);
    emit lastNoteRelPathChanged();
}

// --- Active pane ---

std::optional<Pane> LayoutController::activePane() const {
    const QList<Pane> panes = layout_.panes();
    // An active id whose pane has left the tree matches nothing here and falls through to the
    // first pane.
    if (activePaneID_) {
        for (const Pane& pane : panes)
            if (pane.id == *activePaneID_) return pane;
    }
    if (panes.isEmpty()) return std::nullopt;
    return panes.first();
}

void LayoutController::activateFirstPane() {
    const QList<Pane> panes = layout_.panes();
    setActivePaneID(panes.isEmpty() ? std::nullopt : std::optional<QUuid>(panes.first().id));
}

QString LayoutController::currentPosition() const {
    // The reader can be moved to any numbers; an identifier that would overflow is written as "0",
    // which no tab follows.
    const auto id = corpus::VerseID::checkedMake(reader_.bookNum(), reader_.chapterNum(), 1);
    return QString::number(id.value_or(0));
}

// --- The desks ---

QString LayoutController::layoutJSON() const {
    const auto bytes = DeskPersistence::encodeLayout(layout_);
    if (!bytes) return QStringLiteral("{}");
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder runs when its result is converted to QString, so hasError tells something only
    // after this line. Failed encoding and invalid UTF-8 both give an empty JSON object.
    const QString text = utf8(*bytes);
    return utf8.hasError() ? QStringLiteral("{}") : text;
}

void LayoutController::replaceLayout(Layout layout) {
    // Unlike applyDesk, this does not touch replacedDesk_, so undoDeskChange cannot bring back the
    // layout replaced here.
    setLayout(std::move(layout));
    activateFirstPane();
    navigator_->syncReaderToActiveTab();
    navigator_->syncReaderToShownScripture();
}

void LayoutController::applyDesk(std::int64_t number) {
    // The new desk opens where the reader reads: the top verse when it lies in the reader's chapter.
    QString position = currentPosition();
    if (visibleVerseID_ && corpus::VerseID::book(*visibleVerseID_) == reader_.bookNum() &&
        corpus::VerseID::chapter(*visibleVerseID_) == reader_.chapterNum())
        position = QString::number(*visibleVerseID_);
    if (number < 1 || number > 5) return;
    std::optional<Layout> desk;
    // Desk 5 prefers the stored study desk and falls back to the preset of the same number when
    // none could be loaded.
    if (number == 5) desk = persistence_->loadStudyDesk(position);
    if (!desk) desk = layout_model::presetDeskLayout(int(number), position);
    if (!desk) return;
    // Kept only once a new desk is in hand, so a call that returns early leaves the previous undo
    // step intact.
    replacedDesk_ = layout_;
    setLayout(std::move(*desk));
    activateFirstPane();
    emit canUndoDeskChangeChanged();
}

void LayoutController::undoDeskChange() {
    if (!replacedDesk_) return;
    // The two desks swap places, and layout_ must be copied before setLayout overwrites it. If
    // desk B replaced desk A, the first undo shows A and keeps B, and the second shows B again.
    layout_model::Layout back = std::move(*replacedDesk_);
    replacedDesk_ = layout_;
    setLayout(std::move(back));
    activateFirstPane();
    // The tabs brought back carry their own positions, so the reader has to go to them.
    navigator_->syncReaderToActiveTab();
    emit canUndoDeskChangeChanged();
}

// --- Tabs ---

void LayoutController::writeBack(const Pane& pane) {
    Layout updated = layout_;
    updated.replacePane(pane);
    setLayout(std::move(updated));
}

void LayoutController::selectTab(std::int64_t index, const QUuid& paneID) {
    std::optional<Pane> pane = layout_.pane(paneID);
    if (!pane) return;
    // With three tabs, index 7 becomes 2 and -1 becomes 0. An empty pane is handled apart because
    // clamp requires an upper bound that is not below the lower one, and here it would be -1.
    pane->activeTab = pane->tabs.isEmpty() ? 0 : std::clamp<std::int64_t>(index, 0, pane->tabs.size() - 1);
    writeBack(*pane);
    setActivePaneID(paneID);
    navigator_->syncReaderToActiveTab();
}

void LayoutController::closeTab(const QUuid& tabID) {
    std::optional<Pane> pane = layout_.paneContainingTab(tabID);
    if (!pane) return;
    // The pane was found through this tab, so its list is not empty and the test holds only when
    // no other tab is there.
    const bool onlyTab = std::all_of(pane->tabs.cbegin(), pane->tabs.cend(),
                                     [&](const TabDescriptor& tab) { return tab.id == tabID; });
    if (onlyTab) {
        Layout updated = layout_;
        const bool removed = updated.removePane(pane->id);
        // Assigned even when the last pane refused to go, so the close still schedules a save.
        setLayout(std::move(updated));
        // The closed pane may have been the active one, so the first remaining pane takes over. If
        // the pane was refused removal, the active pane stays as it is.
        if (removed) {
            const QList<Pane> panes = layout_.panes();
            setActivePaneID(panes.isEmpty() ? std::nullopt : std::optional<QUuid>(panes.first().id));
        }
        return;
    }
    pane->tabs.removeIf([&](const TabDescriptor& tab) { return tab.id == tabID; });
    // At least one tab is left here, so the bound is 0 or more: with four tabs and the last one
    // shown, closing one turns index 3 into 2.
    pane->activeTab = std::min<std::int64_t>(pane->activeTab, pane->tabs.size() - 1);
    writeBack(*pane);
}

void LayoutController::closeActiveTab() {
    const std::optional<Pane> pane = activePane();
    if (!pane) return;
    if (const auto tab = pane->activeTabDescriptor()) closeTab(tab->id);
}

std::optional<QUuid> LayoutController::addTab(TabKind kind, std::optional<QUuid> paneID) {
    if (kind == TabKind::canvas) return std::nullopt;
    // Only a missing id falls back to the active pane; an id that names no pane ends the call
    // below without adding anything.
    if (!paneID) {
        const std::optional<Pane> active = activePane();
        if (active) paneID = active->id;
    }
    if (!paneID) return std::nullopt;
    std::optional<Pane> pane = layout_.pane(*paneID);
    if (!pane) return std::nullopt;

    // Kinds that do not follow the reader start without a position.
    const std::optional<QString> position =
        TabKindPolicy::followsReader(kind) ? std::optional(currentPosition()) : std::nullopt;
    const TabDescriptor tab = TabDescriptor::make(kind, TabKindPolicy::defaultResource(kind), position);
    pane->tabs.append(tab);
    pane->activeTab = pane->tabs.size() - 1;
    writeBack(*pane);
    setActivePaneID(pane->id);
    return tab.id;
}

void LayoutController::addTabAtEdge(TabKind kind, const QUuid& paneID, std::optional<SplitEdge> edge) {
    // The tab is first appended to the pane and then moved to the edge, so the layout is assigned
    // twice. Without an edge it stays where it was appended.
    const std::optional<QUuid> tabID = addTab(kind, paneID);
    if (tabID && edge) moveTab(*tabID, paneID, edge);
}

void LayoutController::moveTab(const QUuid& tabID, const QUuid& paneID, std::optional<SplitEdge> edge) {
    Layout updated = layout_;
    updated.moveTab(tabID, paneID, edge);
    setLayout(std::move(updated));
    // Looked up again in the new layout, because a move to an edge can leave the tab in a pane
    // other than paneID.
    const std::optional<Pane> holder = layout_.paneContainingTab(tabID);
    setActivePaneID(holder ? std::optional<QUuid>(holder->id) : std::nullopt);
    navigator_->syncReaderToActiveTab();
}

void LayoutController::setTabState(const QUuid& tabID, const QString& key, const QString& value) {
    std::optional<Pane> pane = layout_.paneContainingTab(tabID);
    if (!pane) return;
    for (TabDescriptor& tab : pane->tabs) {
        if (tab.id != tabID) continue;
        tab.state.insert(key, value);
        break;
    }
    writeBack(*pane);
}

// Returns a changed copy, so the caller must put the result back into the layout. Each level takes
// one step off the path: {true, false} goes to the first child, then to that child's second, and
// sets the ratio there. A path that runs into a node that is not a split leaves that node
// unchanged.
LayoutNode LayoutController::setSplitRatio(const LayoutNode& node, const QList<bool>& path, double ratio) {
    const layout_model::Split* split = node.asSplit();
    if (!split) return node;
    layout_model::Split changed = *split;
    if (path.isEmpty()) {
        // The lower bound first, written so that a NaN fails the test and becomes 0.15.
        changed.ratio = SplitRatios::clampedDragRatio(ratio);
        return LayoutNode(std::move(changed));
    }
    const QList<bool> rest = path.mid(1);
    if (path.first())
        changed.first = setSplitRatio(split->first, rest, ratio);
    else
        changed.second = setSplitRatio(split->second, rest, ratio);
    return LayoutNode(std::move(changed));
}

// --- Reading text size ---

double LayoutController::bodySize() {
    return ReadingPreferences::storedBodySize(platform::Settings::standard());
}

void LayoutController::adjustBodySize(double delta) {
    // A stored size outside the range (written elsewhere) is brought back by this adjustment.
    const double clamped = ReadingPreferences::steppedBodySize(bodySize(), delta);
    // Stored before the signal, so a receiver that calls bodySize reads the setting after the
    // write.
    platform::Settings::standard().setValue(ReadingPreferences::bodySizeKey, clamped);
    emit bodySizeChanged(clamped);
}

}  // namespace desk
