/*
 * Stores text that could not reach its note in files of its own and reports at a later start where
 * they lie. keep tries the recovery folder, then the runtime folder, and record adds the result to
 * the JSON list belonging to whichever took it. takeRecorded reads and deletes both lists and
 * tries to move texts out of the runtime folder, and announcement puts the remaining entries into
 * words. Several steps recognise a runtime file by comparing its path with runtimeFolder(), so
 * such paths must be built from that function.
 */
#include "VaultKit/NoteRecovery.h"

#include "VaultKit/Logging.h"
#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

namespace VaultKit {
namespace {

QString kindName(NoteRecovery::Entry::Kind kind) {
    return kind == NoteRecovery::Entry::Kind::recovered ? QStringLiteral("recovered")
                                                        : QStringLiteral("conflictCopy");
}

// Tolerates damaged input: bytes that are not JSON, or lack the "notes" array, give an empty list.
// An unknown kind is read as recovered, and an entry without keptAt is dropped because it points
// to no file.
QList<NoteRecovery::Entry> parse(const QByteArray& bytes) {
    QList<NoteRecovery::Entry> entries;
    const QJsonArray list = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("notes")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject item = value.toObject();
        NoteRecovery::Entry entry;
        entry.kind =
            item.value(QStringLiteral("kind")).toString() == kindName(NoteRecovery::Entry::Kind::conflictCopy)
                ? NoteRecovery::Entry::Kind::conflictCopy
                : NoteRecovery::Entry::Kind::recovered;
        entry.notePath = item.value(QStringLiteral("note")).toString();
        entry.keptAt = item.value(QStringLiteral("keptAt")).toString();
        if (!entry.keptAt.isEmpty()) entries.append(entry);
    }
    return entries;
}

// A file that cannot be opened reads as empty, which parse turns into an empty list; the first
// record therefore needs no existing file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QString NoteRecovery::folder() {
    return platform::AppPaths::applicationSupport() + QStringLiteral("/Recovered Notes");
}

QString NoteRecovery::recordPath() {
    return platform::AppPaths::applicationSupport() + QStringLiteral("/recovered-notes.json");
}

QString NoteRecovery::runtimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/TovramereStudy/Recovered Notes");
}

QString NoteRecovery::runtimeRecordPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/TovramereStudy/recovered-notes.json");
}

std::optional<QString> NoteRecovery::cannotKeep(qint64 bytes) {
    const QString probe = folder() + QStringLiteral("/.room");
    try {
        QString written;
        // The trial write takes the same queue as a real one and fills the file with spaces, at
        // least one, so that even a request for 0 bytes tests whether the folder accepts data.
        platform::FileWriteQueue::shared().call(probe, [&] {
            written = platform::SaveFile::writeTemporary(probe, QByteArray(std::max<qint64>(bytes, 1), ' '));
        });
        QFile::remove(written);
    } catch (const platform::FileWriteError& e) {
        return platform::SaveFile::failureText(e.error, e.path);
    }
    return std::nullopt;
}

// A taken name is the one error that leads to another try, up to " 99". Any other error, such as a
// full disk, is thrown at once, which lets keep turn to the other folder without useless attempts.
QString NoteRecovery::writeIn(const QString& folder, const QString& stem, const QByteArray& bytes) {
    for (int n = 1;; ++n) {
        const QString path =
            folder + u'/' + stem + (n == 1 ? QString() : u' ' + QString::number(n)) + QStringLiteral(".md");
        try {
            platform::FileWriteQueue::shared().call(
                path, [&] { platform::SaveFile::createExclusive(path, bytes); });
        } catch (const platform::FileWriteError& e) {
            if (e.error == EEXIST && n < 99) continue;  // that name is taken: the next one
            throw;
        }
        return path;
    }
}

QString NoteRecovery::keep(const QString& notePath, const QString& text, const QDateTime& now,
                           Announce announce) {
    QString stem = QFileInfo(notePath).fileName();
    if (stem.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) stem.chop(3);
    // A path that is empty or whose file name is just ".md" leaves nothing to build a name from.
    if (stem.isEmpty()) stem = QStringLiteral("Note");
    stem += QStringLiteral(" (recovered ") + now.toString(QStringLiteral("yyyy-MM-dd HHmm")) + u')';
    const QByteArray bytes = text.toUtf8();
    QString path;
    try {
        path = writeIn(folder(), stem, bytes);
    } catch (const platform::FileWriteError& e) {
        qCWarning(vaultLog) << "recovery folder refused a note, trying the runtime folder:" << e.what();
        path = writeIn(runtimeFolder(), stem, bytes);  // its failure is the caller's
    }
    // Recorded after the text is safely in its file, so the list does not name a file that was not
    // written.
    if (announce == Announce::atNextLaunch) record({Entry::Kind::recovered, notePath, path});
    return path;
}

void NoteRecovery::recordConflictCopy(const QString& notePath, const QString& copyPath) {
    record({Entry::Kind::conflictCopy, notePath, copyPath});
}

void NoteRecovery::record(const Entry& entry) {
    // A text kept in the runtime folder is recorded there too: the data folder's disk is full.
    const QString path = entry.keptAt.startsWith(runtimeFolder() + u'/') ? runtimeRecordPath() : recordPath();
    try {
        // Reading, appending and writing back happen inside one queue call. Split up, two records
        // made close together could both start from the same old list, and the later write would
        // lose the other's entry.
        platform::FileWriteQueue::shared().call(path, [&] {
            QList<Entry> entries = parse(readAll(path));
            entries.append(entry);
            QJsonArray list;
            for (const Entry& e : std::as_const(entries))
                list.append(QJsonObject{{QStringLiteral("kind"), kindName(e.kind)},
                                        {QStringLiteral("note"), e.notePath},
                                        {QStringLiteral("keptAt"), e.keptAt}});
            platform::SaveFile::write(path,
                                      QJsonDocument(QJsonObject{{QStringLiteral("notes"), list}}).toJson());
        });
    } catch (const std::exception& e) {
        // The text itself is kept; only the announcement of where is lost.
        qCWarning(vaultLog) << "recovered note not recorded:" << e.what();
    }
}

QList<NoteRecovery::Entry> NoteRecovery::takeRecorded() {
    QList<Entry> entries;
    for (const QString& path : {recordPath(), runtimeRecordPath()}) {
        // Read and removal share one call, so an entry recorded in between cannot be deleted
        // unread.
        platform::FileWriteQueue::shared().call(path, [&] {
            entries += parse(readAll(path));
            QFile::remove(path);
        });
    }
    // What a last resort left in the runtime folder, recorded or not, goes to the recovery folder now
    // that there may be room on its disk; what cannot be moved is announced where it is.
    const QDir runtime(runtimeFolder());
    for (const QString& name : runtime.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        const QString from = runtime.filePath(name);
        // Paths are matched as plain text. A file that a list already names keeps its entry and
        // its note path; one that no list names gets a new entry with an empty note path.
        auto found =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.keptAt == from; });
        if (found == entries.end()) {
            entries.append({Entry::Kind::recovered, QString(), from});
            // Appending can reallocate the list and invalidate iterators, so the position is taken
            // again from the new end.
            found = entries.end() - 1;
        }
        QFile file(from);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        // readAll can return part of a file after an error. Moving that part and deleting the
        // source would lose the rest, so the entry keeps its runtime path instead.
        if (file.error() != QFileDevice::NoError) continue;
        try {
            // completeBaseName strips just the last suffix, so "v1.2 (recovered 2026-03-04
            // 0915).md" keeps its "v1.2", and writeIn adds ".md" again. If writeIn throws, keptAt
            // still holds the old path.
            found->keptAt = writeIn(folder(), QFileInfo(name).completeBaseName(), bytes);
            // Removed after the new file exists: an interruption between the two steps leaves two
            // copies rather than none.
            QFile::remove(from);
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "recovered note left in the runtime folder:" << e.what();
        }
    }
    return entries;
}

// Sorts the entries into three bullet lists, each of which becomes a paragraph if it is not empty;
// no entries give an empty text.
QString NoteRecovery::announcement(const QList<Entry>& entries) {
    QString recovered, inMemory, copies;
    for (const Entry& e : entries) {
        const QString note = QFileInfo(e.notePath).fileName();
        const QString kept = QFileInfo(e.keptAt).fileName();
        if (e.kind == Entry::Kind::recovered) {
            // A text still in the runtime folder belongs in the urgent paragraph, because
            // takeRecorded could not move it.
            QString& list = e.keptAt.startsWith(runtimeFolder() + u'/') ? inMemory : recovered;
            list += QStringLiteral("\n• “") + kept + u'”';
            // Files found without a record have no note path, so the line ends after the file
            // name.
            if (!e.notePath.isEmpty())
                list += QStringLiteral(", the text of “") + note + QStringLiteral("” (") + e.notePath + u')';
        } else {
            copies += QStringLiteral("\n• “") + kept + QStringLiteral("” beside “") + note +
                      QStringLiteral("” (") + QFileInfo(e.keptAt).absolutePath() + u')';
        }
    }
    QString text;
    // Puts a blank line between paragraphs but none before the first, whichever of the three are
    // present.
    const auto paragraph = [&text](const QString& part) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += part;
    };
    if (!recovered.isEmpty())
        paragraph(
            QStringLiteral("When Tovramere Study last quit, some text could not be saved to its note, so it "
                           "was kept in the folder “") +
            folder() + QStringLiteral("”. Notes to recover:") + recovered);
    if (!inMemory.isEmpty())
        paragraph(
            QStringLiteral("When Tovramere Study last quit, the disk was full, so some text could only be "
                           "kept in “") +
            runtimeFolder() +
            QStringLiteral("”, which is emptied when you log out or restart, and there is still no room to "
                           "move it. Copy it somewhere safe now:") +
            inMemory);
    if (!copies.isEmpty())
        paragraph(
            QStringLiteral("When Tovramere Study last quit, some notes had changed on disk under your edits, "
                           "so your versions were kept in conflict copies:") +
            copies);
    return text;
}

}  // namespace VaultKit
