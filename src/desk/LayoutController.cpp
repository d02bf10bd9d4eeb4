#include "desk/LayoutController.h"

#include "corpus/VerseID.h"
#include "desk/ReaderModel.h"
#include "layout_model/SeedLayouts.h"
#include "platform/AppPaths.h"
#include "platform/SaveFile.h"
#include "platform/StateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>

namespace desk {

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::TabKind;
using platform::StateFile;
using platform::StateNotices;

namespace {

// A desk file refused as damaged: something beyond any real desk, or a layout that is refused.
std::optional<Layout> decodeDesk(const QByteArray& bytes) {
    std::optional<Layout> layout = Layout::decodeValidated(bytes);
    if (!layout) return std::nullopt;
    const QList<Pane> panes = layout->panes();
    if (panes.size() > LayoutController::maxDeskPanes) return std::nullopt;
    qsizetype tabs = 0;
    for (const Pane& pane : panes) tabs += pane.tabs.size();
    if (tabs > LayoutController::maxDeskTabs) return std::nullopt;
    return layout;
}

QString deskFileNotice(const QString& what, const StateFile::Contents& contents,
                       const std::optional<QString>& aside) {
    if (contents.status == StateFile::Status::unreadable)
        return QStringLiteral("%1 could not be read (%2), so it will not be saved this session.")
            .arg(what, contents.reason);
    if (aside)
        return QStringLiteral("%1 could not be read; the damaged file was kept as \"%2\".")
            .arg(what, QFileInfo(*aside).fileName());
    return QStringLiteral("%1 could not be read, so it will not be saved this session.").arg(what);
}

bool ratiosAreFinite(const LayoutNode& node) {
    const layout_model::Split* split = node.asSplit();
    if (!split) return true;
    return std::isfinite(split->ratio) && ratiosAreFinite(split->first) && ratiosAreFinite(split->second);
}

// Desk files are written whole through the one audited writer; a failure is dropped and the next
// change tries again.
void writeDeskFile(const QString& path, const QByteArray& bytes) {
    try {
        platform::SaveFile::write(path, bytes);
    } catch (const std::exception&) {
    }
}

}  // namespace

LayoutController::LayoutController(ReaderModel& reader, VaultModel* vault, StoreRegistry& stores, bool uiTest,
                                   QObject* parent)
    : QObject(parent),
      reader_(reader),
      vault_(vault),
      stores_(stores),
      uiTest_(uiTest),
      saveTask_(saveDebounceMs) {
    saveTask_.setLongestWait(saveLongestWaitMs);
    const QString position = currentPosition();
    std::optional<Layout> restored;
    if (!uiTest_) {
        // The file on disk, even a refused one, stays untouched until the first change: then a
        // damaged file is moved aside before the new desk is written, and one that cannot be
        // read is not written over at all.
        const StateFile::Contents contents = StateFile::read(launchLayoutPath());
        if (contents.status == StateFile::Status::read) restored = decodeDesk(contents.bytes);
        if (contents.status == StateFile::Status::unreadable) {
            launchLayoutState_ = DeskFileState::unreadable;
            StateNotices::shared().report(deskFileNotice(QStringLiteral("The saved desk"), contents, {}));
        } else if (contents.status != StateFile::Status::missing && !restored) {
            launchLayoutState_ = DeskFileState::damaged;
            StateNotices::shared().report(
                QStringLiteral("The saved desk could not be read; it will be kept as a damaged copy when the "
                               "desk is next saved."));
        }
    }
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
    backStack_ = std::move(stack);
    emit backStackChanged();
}

void LayoutController::setForwardStack(QList<std::int64_t> stack) {
    forwardStack_ = std::move(stack);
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

QString LayoutController::launchLayoutPath() {
    return platform::AppPaths::applicationSupport() + "/layout.json";
}

QString LayoutController::studyDeskPath() {
    return platform::AppPaths::applicationSupport() + "/studydesk.json";
}

std::optional<QByteArray> LayoutController::encodeLayout(const Layout& layout) {
    // JSON has no NaN or infinity: such a ratio would write a file that cannot be read back.
    if (!ratiosAreFinite(layout.root)) return std::nullopt;
    return layout.encoded();
}

void LayoutController::scheduleSave() {
    if (uiTest_ || launchLayoutState_ == DeskFileState::unreadable) return;
    const Layout snapshot = layout_;
    saveTask_.schedule([this, snapshot] {
        const auto bytes = encodeLayout(snapshot);
        if (!bytes) return;
        if (launchLayoutState_ == DeskFileState::damaged) {
            if (!StateFile::moveAside(launchLayoutPath())) {
                launchLayoutState_ = DeskFileState::unreadable;  // never written over
                return;
            }
            launchLayoutState_ = DeskFileState::usable;
        }
        writeDeskFile(launchLayoutPath(), *bytes);
    });
}

void LayoutController::flushPendingSave() { saveTask_.flush(); }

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
}

void LayoutController::applyDesk(std::int64_t number) {
    const QString position = currentPosition();
    if (number < 1 || number > 5) return;
    std::optional<Layout> desk;
    if (number == 5) desk = loadStudyDesk(position);
    if (!desk) desk = layout_model::presetDeskLayout(int(number), position);
    if (!desk) return;
    setLayout(std::move(*desk));
    activateFirstPane();
}

void LayoutController::saveStudyDesk() {
    // Deliberately also under "-uitest": only the automatic launch layout is switched off there.
    const auto bytes = encodeLayout(layout_);
    if (!bytes) return;
    // The study desk saved earlier is the reader's: one that cannot be read is not written over,
    // and one that does not decode is kept aside first.
    const StateFile::Contents existing = StateFile::read(studyDeskPath());
    if (existing.status == StateFile::Status::unreadable) {
        StateNotices::shared().report(deskFileNotice(QStringLiteral("The study desk"), existing, {}));
        return;
    }
    if (existing.status != StateFile::Status::missing && !decodeDesk(existing.bytes)) {
        const auto aside = StateFile::moveAside(studyDeskPath());
        StateNotices::shared().report(deskFileNotice(QStringLiteral("The study desk"), existing, aside));
        if (!aside) return;
    }
    writeDeskFile(studyDeskPath(), *bytes);
}

std::optional<Layout> LayoutController::loadStudyDesk(const QString& position) const {
    const StateFile::Contents contents = StateFile::read(studyDeskPath());
    if (contents.status != StateFile::Status::read) return std::nullopt;
    std::optional<Layout> layout = decodeDesk(contents.bytes);
    if (!layout) return std::nullopt;
    for (Pane pane : layout->panes()) {
        for (auto& tab : pane.tabs) {
            tab.id = QUuid::createUuid();
            if (tab.kind == TabKind::scripture || tab.kind == TabKind::commentary) tab.position = position;
        }
        layout->replacePane(pane);
    }
    return layout;
}

void LayoutController::deleteStudyDesk() { QFile::remove(studyDeskPath()); }

}  // namespace desk
