#include "VaultKit/VaultModel.h"

#include "VaultKit/NoteScaffold.h"
#include "VaultKit/NoteWriter.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultBookmark.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultKit/VaultPath.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

#include <sys/stat.h>

namespace VaultKit {
namespace {

// Components joined with "/", empty and "." components dropped. ".." is kept so that VaultPath
// refuses the whole path instead of this function quietly changing where it points.
QString joinRelative(const QStringList& pieces) {
    QStringList parts;
    for (const QString& piece : pieces) {
        for (const QString& part : piece.split(u'/', Qt::SkipEmptyParts))
            if (part != u".") parts.append(part);
    }
    return parts.join(u'/');
}

// Any item counts, a folder or a dangling link as much as a file: its name is taken.
bool itemExists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

VaultModel::VaultModel(platform::Settings& settings, QObject* parent) : QObject(parent), settings_(settings) {
    scanPool_.setMaxThreadCount(1);
}

VaultModel::~VaultModel() {
    // The pass posts its end to this object; waiting here keeps it from running on a dead model.
    stopScan_ = true;
    scanPool_.waitForDone();
}

QString VaultModel::notesFolder() const {
    return settings_.stringValue(notesFolderKey, QString::fromLatin1(defaultNotesFolder));
}

void VaultModel::setNotesFolder(const QString& folder) { settings_.setValue(notesFolderKey, folder); }

void VaultModel::openRememberedVault() {
    if (const auto folder = VaultBookmark::resolve(settings_)) openVault(*folder);
}

void VaultModel::openVault(const QString& folder) {
    vaultURL_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    emit vaultURLChanged();
    indexPath_ = platform::AppPaths::applicationSupport() + u'/' + QString::fromLatin1(indexFileName);
    index_.reset();
    try {
        index_ = std::make_unique<VaultIndex>(indexPath_);
    } catch (const std::exception&) {
        // Without an index the queries answer nothing; every pass still tries its own connection.
    }
    rescan();
}

void VaultModel::rescan() {
    if (!vaultURL_ || indexPath_.isEmpty()) return;
    if (scanning_) {
        scanPending_ = true;
        return;
    }
    scanning_ = true;
    const QString indexPath = indexPath_;
    const QString folder = *vaultURL_;
    scanPool_.start([this, indexPath, folder] {
        try {
            VaultIndex index(indexPath);
            VaultIndexer indexer(index, ReferenceParser(BookTable::shared()));
            indexer.setCancelFlag(&stopScan_);
            indexer.reindex(folder);
        } catch (const std::exception&) {
            // A failed pass leaves the index as the last one did; the end runs all the same.
        }
        // Safe: the destructor waits for this task, and a posted call dies with its object.
        QMetaObject::invokeMethod(this, &VaultModel::scanFinished, Qt::QueuedConnection);
    });
}

void VaultModel::scanFinished() {
    scanning_ = false;
    ++revision_;
    emit revisionChanged();
    if (scanPending_) {
        scanPending_ = false;
        rescan();
    }
}

QString VaultModel::notesRelPath(const std::optional<QString>& subfolder) const {
    return joinRelative({notesFolder(), subfolder.value_or(QString())});
}

std::optional<QString> VaultModel::resolve(const QString& relPath) const {
    if (!vaultURL_) return std::nullopt;
    // The vault folder itself has no relative path of its own.
    if (relPath.isEmpty()) return VaultPath::canonical(*vaultURL_);
    return VaultPath::resolve(*vaultURL_, relPath);
}

std::optional<QString> VaultModel::existingNotePath(const std::optional<QString>& subfolder,
                                                    const QString& title) const {
    if (!vaultURL_) return std::nullopt;
    const QString relPath = joinRelative({notesRelPath(subfolder), title + QStringLiteral(".md")});
    const auto path = resolve(relPath);
    if (!path || !itemExists(*path)) return std::nullopt;
    return relPath;
}

std::optional<QString> VaultModel::createNote(const std::optional<QString>& subfolder, const QString& title,
                                              const QString& body) {
    if (!vaultURL_) return std::nullopt;
    const QString folderRel = notesRelPath(subfolder);
    if (const auto folder = resolve(folderRel)) QDir().mkpath(*folder);  // a failure shows in the write

    // The first free name: "<title>.md", then "<title> 2.md", "<title> 3.md", …
    for (std::int64_t n = 1;; ++n) {
        const QString name = n == 1 ? title : title + u' ' + QString::number(n);
        const QString relPath = joinRelative({folderRel, name + QStringLiteral(".md")});
        const auto path = resolve(relPath);
        if (!path) return std::nullopt;
        if (itemExists(*path)) continue;
        try {
            NoteWriter::save(body, *path, std::nullopt);
        } catch (const std::exception&) {
            return std::nullopt;  // appeared meanwhile or could not be written: nothing replaced
        }
        rescan();
        return relPath;
    }
}

void VaultModel::appendStudyLog(const QString& entry, const QString& longDate, const QString& isoDay) {
    if (!vaultURL_) return;
    const QString folderRel = notesRelPath(QString::fromLatin1(studyLogFolder));
    if (const auto folder = resolve(folderRel)) QDir().mkpath(*folder);
    const auto path = resolve(joinRelative({folderRel, isoDay + QStringLiteral(".md")}));
    if (!path) return;

    if (itemExists(*path)) {
        NoteWriter::Loaded loaded;
        try {
            loaded = NoteWriter::load(*path);
        } catch (const std::exception&) {
            return;  // unreadable: nothing written, nothing to re-index
        }
        try {
            // Refused when another application changed the note since the read: the entry is dropped
            // rather than that change overwritten.
            NoteWriter::save(loaded.text + entry, *path, loaded.mtime);
        } catch (const std::exception&) {
        }
    } else {
        try {
            NoteWriter::save(NoteScaffold::studyLogHeader(longDate) + entry, *path, std::nullopt);
        } catch (const std::exception&) {
        }
    }
    rescan();
}

}  // namespace VaultKit
