#include "desk/LayoutController.h"

#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/ReaderModel.h"
#include "layout_model/SeedLayouts.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace desk {

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::TabKind;

LayoutController::LayoutController(ReaderModel& reader, VaultModel* vault, StoreRegistry& stores, bool uiTest,
                                   QObject* parent)
    : QObject(parent),
      reader_(reader),
      vault_(vault),
      stores_(stores),
      uiTest_(uiTest),
      persistence_(uiTest) {
    const QString position = currentPosition();
    std::optional<Layout> restored = persistence_.restoreLaunchLayout();
    layout_ = restored ? std::move(*restored) : layout_model::SeedLayouts::single(position);
    activateFirstPane();
    syncReaderToActiveTab();
    constructed_ = true;

    // A change made just before quitting would otherwise be lost with the pending timer.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LayoutController::flushPendingSave);
}

LayoutController::~LayoutController() = default;

// --- Published state ---

void LayoutController::setLayout(Layout layout) {
    layout_ = std::move(layout);
    if (constructed_) scheduleSave();
    emit layoutChanged();
}

void LayoutController::setActivePaneID(std::optional<QUuid> id) {
    activePaneID_ = id;
    activePaneIDDidSet();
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

void LayoutController::setBackStack(QList<std::int64_t> stack) {
    history_.back = std::move(stack);
    emit backStackChanged();
}

void LayoutController::setForwardStack(QList<std::int64_t> stack) {
    history_.forward = std::move(stack);
    emit forwardStackChanged();
}

void LayoutController::setFollowedChain(std::optional<FollowedChain> chain) {
    followedChain_ = std::move(chain);
    emit followedChainChanged();
}

void LayoutController::setTracedJourney(std::optional<TracedJourney> journey) {
    tracedJourney_ = std::move(journey);
    emit tracedJourneyChanged();
}

// --- Active pane ---

std::optional<Pane> LayoutController::activePane() const {
    const QList<Pane> panes = layout_.panes();
    if (activePaneID_) {
        for (const Pane& pane : panes)
            if (pane.id == *activePaneID_) return pane;
    }
    if (panes.isEmpty()) return std::nullopt;
    return panes.first();
}

void LayoutController::activePaneIDDidSet() {
    if (!activePaneID_) return;
    recentPaneIDs_.removeAll(*activePaneID_);
    recentPaneIDs_.prepend(*activePaneID_);
    while (recentPaneIDs_.size() > maxRecentPanes) recentPaneIDs_.removeLast();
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

// --- Persistence ---

QString LayoutController::launchLayoutPath() { return DeskPersistence::launchLayoutPath(); }

QString LayoutController::studyDeskPath() { return DeskPersistence::studyDeskPath(); }

std::optional<QByteArray> LayoutController::encodeLayout(const Layout& layout) {
    return DeskPersistence::encodeLayout(layout);
}

void LayoutController::scheduleSave() { persistence_.scheduleSave(layout_); }

void LayoutController::flushPendingSave() { persistence_.flush(); }

QString LayoutController::layoutJSON() const {
    const auto bytes = encodeLayout(layout_);
    if (!bytes) return QStringLiteral("{}");
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*bytes);
    return utf8.hasError() ? QStringLiteral("{}") : text;
}

void LayoutController::replaceLayout(Layout layout) {
    setLayout(std::move(layout));
    activateFirstPane();
    syncReaderToActiveTab();
    syncReaderToShownScripture();
}

void LayoutController::syncReaderToShownScripture() {
    // The title, the location chip and the notes panel follow the reader: when the first pane
    // holds no scripture (a notes browser, say), the reader goes to the first scripture tab shown,
    // so that every label names the chapter the panes show.
    if (const std::optional<Pane> active = activePane())
        if (const auto tab = active->activeTabDescriptor(); tab && tab->kind == TabKind::scripture) return;
    for (const Pane& pane : layout_.panes()) {
        const std::optional<layout_model::TabDescriptor> tab = pane.activeTabDescriptor();
        if (!tab || tab->kind != TabKind::scripture || !tab->position) continue;
        const std::optional<corpus::VerseRef> ref = corpus::VerseRef::parseTarget(*tab->position);
        if (!ref) continue;
        if (ref->book != reader_.bookNum() || ref->chapter != reader_.chapterNum()) {
            reader_.setBookNum(ref->book);
            reader_.setChapterNum(ref->chapter);
        }
        return;
    }
}

void LayoutController::applyDesk(std::int64_t number) {
    // The new desk opens where the reader reads: the top verse when it lies in the reader's chapter.
    QString position = currentPosition();
    if (visibleVerseID_ && corpus::VerseID::book(*visibleVerseID_) == reader_.bookNum() &&
        corpus::VerseID::chapter(*visibleVerseID_) == reader_.chapterNum())
        position = QString::number(*visibleVerseID_);
    if (number < 1 || number > 5) return;
    std::optional<Layout> desk;
    if (number == 5) desk = loadStudyDesk(position);
    if (!desk) desk = layout_model::presetDeskLayout(int(number), position);
    if (!desk) return;
    replacedDesk_ = layout_;
    setLayout(std::move(*desk));
    activateFirstPane();
    emit canUndoDeskChangeChanged();
}

void LayoutController::undoDeskChange() {
    if (!replacedDesk_) return;
    layout_model::Layout back = std::move(*replacedDesk_);
    replacedDesk_ = layout_;
    setLayout(std::move(back));
    activateFirstPane();
    syncReaderToActiveTab();
    emit canUndoDeskChangeChanged();
}

void LayoutController::saveStudyDesk() { persistence_.saveStudyDesk(layout_); }

std::optional<Layout> LayoutController::loadStudyDesk(const QString& position) const {
    return persistence_.loadStudyDesk(position);
}

void LayoutController::deleteStudyDesk() { persistence_.deleteStudyDesk(); }

}  // namespace desk
