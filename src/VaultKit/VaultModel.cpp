#include "VaultKit/VaultModel.h"

#include "VaultKit/Logging.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultBookmark.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultKit/VaultModelPaths.h"
#include "VaultKit/VaultPath.h"
#include "corpus/WriteAheadLog.h"
#include "platform/AppPaths.h"
#include "platform/LaunchFlags.h"
#include "platform/Settings.h"
#include "platform/SystemSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace VaultKit {

VaultModel::VaultModel(platform::Settings& settings, std::unique_ptr<platform::SystemSearch> systemSearch,
                       QObject* parent)
    : QObject(parent),
      settings_(settings),
      systemSearch_(systemSearch ? std::move(systemSearch)
                                 : std::make_unique<platform::RecordingSystemSearch>()),
      uiTest_(platform::LaunchFlags::current().uiTest()) {
    scanPool_.setMaxThreadCount(1);
    renamePool_.setMaxThreadCount(1);
    autosave_.setSingleShot(true);
    autosave_.setInterval(autosaveDelayMs);
    connect(&autosave_, &QTimer::timeout, this, [this] { autosaveOpenNote(); });
    autosaveDeadline_.setSingleShot(true);
    autosaveDeadline_.setInterval(autosaveLongestWaitMs);
    connect(&autosaveDeadline_, &QTimer::timeout, this, [this] { autosaveOpenNote(); });
    // File events arrive in bursts; one look per burst, soon after its start.
    follow_.setSingleShot(true);
    follow_.setInterval(100);
    connect(&follow_, &QTimer::timeout, this, [this] {
        followOpenNote();
        emit filesChanged();
    });
}

VaultModel::~VaultModel() {
    // The pass posts its end to this object; waiting here keeps it from running on a dead model.
    stopScan_ = true;
    stopRename_ = true;
    queries_.stop();
    scanPool_.waitForDone();
    renamePool_.waitForDone();
}

QString VaultModel::notesFolder() const {
    return settings_.stringValue(notesFolderKey, QString::fromLatin1(defaultNotesFolder));
}

void VaultModel::setNotesFolder(const QString& folder) { settings_.setValue(notesFolderKey, folder); }

bool VaultModel::notesFolderChecked() const { return settings_.boolValue(notesFolderCheckedKey, false); }

void VaultModel::clearConflictMessage() {
    if (!conflictMessage_) return;
    conflictMessage_.reset();
    emit conflictMessageChanged();
}

void VaultModel::setConflictMessage(const QString& message) {
    conflictMessage_ = message;
    emit conflictMessageChanged();
}

void VaultModel::setOpenNote(std::optional<NoteDocument> document) {
    if (document == openNote_) return;
    openNote_ = std::move(document);
    emit openNoteChanged();
}

void VaultModel::openRememberedVault() {
    if (const auto folder = VaultBookmark::resolve(settings_)) openVault(*folder);
}

void VaultModel::chooseVault() {
    if (!chooser_) return;
    const auto folder =
        chooser_({QStringLiteral("Choose the folder where your notes live (an existing vault works too)"),
                  QStringLiteral("Use This Vault")});
    if (!folder || folder->isEmpty() || !QFileInfo(*folder).isDir()) return;
    try {
        VaultBookmark::save(*folder, settings_);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "vault folder not remembered:" << e.what();
        // Not remembered: the folder is still used for this run.
    }
    openVault(*folder);
}

void VaultModel::openVault(const QString& folder) {
    vaultURL_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    emit vaultURLChanged();
    migrateNotesFolder(*vaultURL_);
    indexPath_ = platform::AppPaths::applicationSupport() + u'/' + QString::fromLatin1(indexFileName);
    queries_.setIndexPath(indexPath_);
    index_.reset();
    try {
        index_ = std::make_unique<VaultIndex>(indexPath_);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "vault index not opened:" << e.what();
        // Without an index the queries answer nothing; every pass still tries its own connection.
    }
    resumeInterruptedRename();
    awaitingWatches_ = true;
    // The new watcher is in place before the old one goes, so no change falls between the two.
    QPointer<VaultModel> self(this);
    auto watcher = std::make_unique<VaultWatcher>(
        *vaultURL_,
        [self] {
            if (self) self->rescan();
        },
        watcherTiming_);
    watcher->setOnEvents([self] {
        if (self && !self->follow_.isActive()) self->follow_.start();
    });
    std::swap(watcher_, watcher);
    watcher_->setOnReady([self] {
        if (!self) return;
        self->awaitingWatches_ = false;
        self->rescan();
    });
    // The tree cache stays: until the first pass over this folder ends, the old tree answers.
}

void VaultModel::migrateNotesFolder(const QString& folder) {
    if (notesFolderChecked()) return;
    // Set before any test: the look runs for the first vault opened only, whatever it finds.
    settings_.setValue(notesFolderCheckedKey, true);
    if (vaultpaths::itemExists(folder + u'/' + notesFolder())) return;
    if (vaultpaths::itemExists(folder + u'/' + QString::fromLatin1(legacyNotesFolder)))
        setNotesFolder(QString::fromLatin1(legacyNotesFolder));
}

void VaultModel::stopBackgroundWork() {
    stopScan_ = true;
    scanPending_ = false;
    // A rename's rewriting ends after the note it is writing (a few milliseconds); its journal stays
    // and the next opening of the vault finishes it.
    stopRename_ = true;
    renamePool_.waitForDone();
    queries_.stop();
}

void VaultModel::rescan() {
    if (!vaultURL_ || indexPath_.isEmpty() || stopScan_) return;
    if (scanning_ || awaitingWatches_) {
        scanPending_ = true;
        return;
    }
    scanning_ = true;
    const QString indexPath = indexPath_;
    const QString folder = *vaultURL_;
    const bool publish = !uiTest_;
    scanPool_.start([this, indexPath, folder, publish] {
        PassEnd end;
        try {
            VaultIndex index(indexPath);
            VaultIndexer indexer(index, ReferenceParser(BookTable::shared()));
            indexer.setCancelFlag(&stopScan_);
            try {
                indexer.reindex(folder);
            } catch (const std::exception& e) {
                qCWarning(vaultLog) << "indexing pass failed:" << e.what();
                // A failed pass leaves the index as the last one did; the end runs all the same.
            }
            if (!stopScan_) {
                const QList<NoteRow> notes = index.allNotes();
                end.noteCount = notes.size();
                end.tree = buildTree(folder, notes);
                if (publish) end.published = spotlightItems(notes);
                // Here, on the pass's thread, so that the log stays short and no close (at quit)
                // has a long log to copy back. Passive: it never waits for the views' reads.
                corpus::wal::checkpointPassive(index.connection());
            }
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "indexing pass failed:" << e.what();
        }
        // Safe: the destructor waits for this task, and a posted call dies with its object.
        QMetaObject::invokeMethod(
            this, [this, end = std::move(end)]() mutable { scanFinished(std::move(end)); },
            Qt::QueuedConnection);
    });
}

void VaultModel::scanFinished(PassEnd end) {
    scanning_ = false;
    const std::int64_t count = index_ ? end.noteCount : 0;
    if (count != noteCount_) {
        noteCount_ = count;
        emit noteCountChanged();
    }
    ++revision_;
    if (end.tree) {
        cachedTree_ = end.tree;
        cachedTreeRevision_ = revision_;
    }
    emit revisionChanged();
    if (end.published && index_) indexSpotlight(std::move(*end.published));
    // Another program's change to the open note shows, unless the reader has edits there.
    if (openNote_ && !openNote_->isEdited() && openNoteInsideVault()) {
        const auto disk = VaultIndexer::readUTF8(openNote_->url);
        if (disk && *disk != openNote_->savedText) reloadOpenNoteFromDisk(*openNote_);
    }
    if (scanPending_) {
        scanPending_ = false;
        rescan();
    }
}

QList<platform::SearchableItem> VaultModel::spotlightItems(const QList<NoteRow>& notes) {
    QList<platform::SearchableItem> items;
    items.reserve(notes.size());
    const QString domain = QString::fromLatin1(searchDomain);
    for (const NoteRow& note : notes)
        items.append(platform::SearchableItem{QStringLiteral("note:") + note.relPath, domain, note.title,
                                              note.relPath});
    return items;
}

void VaultModel::indexSpotlight(QList<platform::SearchableItem> items) {
    if (uiTest_) return;
    // The whole domain is replaced, also by an empty list: deleted notes leave the search.
    systemSearch_->replaceDomain(QString::fromLatin1(searchDomain), std::move(items));
}

QString VaultModel::relativePath(const QString& path) const {
    const QString last = path.mid(path.lastIndexOf(u'/') + 1);
    if (!vaultURL_) return last;
    const QString prefix = *vaultURL_ + u'/';
    if (path.startsWith(prefix) && path.size() > prefix.size()) return path.mid(prefix.size());
    return last;
}

QString VaultModel::notesRelPath(const std::optional<QString>& subfolder) const {
    const QString folder = notesFolder(), sub = subfolder.value_or(QString());
    // An absolute setting or subfolder is refused as a whole (".." never resolves, whatever is
    // joined to it), not read as relative.
    if (folder.startsWith(u'/') || sub.startsWith(u'/')) return QStringLiteral("..");
    return vaultpaths::joinRelative({folder, sub});
}

std::optional<QString> VaultModel::resolve(const QString& relPath) const {
    if (!vaultURL_ || !vaultpaths::isVisibleRelative(relPath)) return std::nullopt;
    return VaultPath::resolve(*vaultURL_, relPath);
}

std::optional<QString> VaultModel::resolveFolder(const QString& relFolder) const {
    if (!vaultURL_) return std::nullopt;
    // The vault folder itself has no relative path of its own.
    if (relFolder.isEmpty()) return VaultPath::canonical(*vaultURL_);
    return resolve(relFolder);
}

}  // namespace VaultKit
