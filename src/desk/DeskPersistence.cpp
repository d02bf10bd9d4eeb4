#include "desk/DeskPersistence.h"

#include "desk/TabKindPolicy.h"
#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/StateFile.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace desk {

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using platform::StateFile;
using platform::StateNotices;

namespace {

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

// Desk files are written whole through the one audited writer, on the writer thread; a failure is
// logged and dropped there, and the next change tries again.
void writeDeskFile(const QString& path, const QByteArray& bytes) {
    platform::FileWriteQueue::shared().enqueue(path, bytes);
}

// A damaged desk file is moved aside on the writer thread too, in turn with the writes of that file.
std::optional<QString> moveAside(const QString& path) {
    std::optional<QString> aside;
    platform::FileWriteQueue::shared().call(path, [&] { aside = StateFile::moveAside(path); });
    return aside;
}

}  // namespace

DeskPersistence::DeskPersistence(bool uiTest) : uiTest_(uiTest), saveTask_(saveDebounceMs) {
    saveTask_.setLongestWait(saveLongestWaitMs);
}

std::optional<Layout> DeskPersistence::decodeDesk(const QByteArray& bytes) {
    std::optional<Layout> layout = Layout::decodeValidated(bytes);
    if (!layout) return std::nullopt;
    const QList<Pane> panes = layout->panes();
    if (panes.size() > maxDeskPanes) return std::nullopt;
    qsizetype tabs = 0;
    for (const Pane& pane : panes) tabs += pane.tabs.size();
    if (tabs > maxDeskTabs) return std::nullopt;
    return layout;
}

std::optional<Layout> DeskPersistence::restoreLaunchLayout() {
    if (uiTest_) return std::nullopt;
    // The file on disk, even a refused one, stays untouched until the first change: then a damaged
    // file is moved aside before the new desk is written, and one that cannot be read is not
    // written over at all.
    const StateFile::Contents contents = StateFile::read(launchLayoutPath());
    std::optional<Layout> restored;
    if (contents.status == StateFile::Status::read) restored = decodeDesk(contents.bytes);
    if (contents.status == StateFile::Status::unreadable) {
        launchFile_ = FileState::unreadable;
        StateNotices::shared().report(deskFileNotice(QStringLiteral("The saved desk"), contents, {}));
    } else if (contents.status != StateFile::Status::missing && !restored) {
        launchFile_ = FileState::damaged;
        StateNotices::shared().report(
            QStringLiteral("The saved desk could not be read; it will be kept as a damaged copy when the "
                           "desk is next saved."));
    }
    return restored;
}

QString DeskPersistence::launchLayoutPath() {
    return platform::AppPaths::applicationSupport() + "/layout.json";
}

QString DeskPersistence::studyDeskPath() {
    return platform::AppPaths::applicationSupport() + "/studydesk.json";
}

std::optional<QByteArray> DeskPersistence::encodeLayout(const Layout& layout) {
    // JSON has no NaN or infinity: such a ratio would write a file that cannot be read back.
    if (!ratiosAreFinite(layout.root)) return std::nullopt;
    return layout.encoded();
}

void DeskPersistence::scheduleSave(const Layout& layout) {
    if (uiTest_ || launchFile_ == FileState::unreadable) return;
    saveTask_.schedule([this, snapshot = layout] {
        const auto bytes = encodeLayout(snapshot);
        if (!bytes) return;
        if (launchFile_ == FileState::damaged) {
            if (!moveAside(launchLayoutPath())) {
                launchFile_ = FileState::unreadable;  // never written over
                return;
            }
            launchFile_ = FileState::usable;
        }
        writeDeskFile(launchLayoutPath(), *bytes);
    });
}

void DeskPersistence::saveStudyDesk(const Layout& layout) {
    const auto bytes = encodeLayout(layout);
    if (!bytes) return;
    // The study desk saved earlier is the reader's: one that cannot be read is not written over,
    // and one that does not decode is kept aside first.
    platform::FileWriteQueue::shared().waitFor(studyDeskPath());
    const StateFile::Contents existing = StateFile::read(studyDeskPath());
    if (existing.status == StateFile::Status::unreadable) {
        StateNotices::shared().report(deskFileNotice(QStringLiteral("The study desk"), existing, {}));
        return;
    }
    if (existing.status != StateFile::Status::missing && !decodeDesk(existing.bytes)) {
        const auto aside = moveAside(studyDeskPath());
        StateNotices::shared().report(deskFileNotice(QStringLiteral("The study desk"), existing, aside));
        if (!aside) return;
    }
    // The reader asked for it: it is on disk when this returns.
    writeDeskFile(studyDeskPath(), *bytes);
    platform::FileWriteQueue::shared().waitFor(studyDeskPath());
}

std::optional<Layout> DeskPersistence::loadStudyDesk(const QString& position) const {
    platform::FileWriteQueue::shared().waitFor(studyDeskPath());
    const StateFile::Contents contents = StateFile::read(studyDeskPath());
    if (contents.status != StateFile::Status::read) return std::nullopt;
    std::optional<Layout> layout = decodeDesk(contents.bytes);
    if (!layout) return std::nullopt;
    for (Pane pane : layout->panes()) {
        for (auto& tab : pane.tabs) {
            tab.id = QUuid::createUuid();
            if (TabKindPolicy::followsReader(tab.kind)) tab.position = position;
        }
        layout->replacePane(pane);
    }
    return layout;
}

void DeskPersistence::deleteStudyDesk() {
    // After the writes of the study desk still queued, or one of them would bring it back.
    const QString path = studyDeskPath();
    platform::FileWriteQueue::shared().call(path, [&path] { QFile::remove(path); });
}

void DeskPersistence::flush() {
    saveTask_.flush();
    platform::FileWriteQueue::shared().waitFor(launchLayoutPath());
}

}  // namespace desk
