#include "VaultKit/NoteRecovery.h"

#include "VaultKit/Logging.h"
#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

namespace VaultKit {
namespace {

QString kindName(NoteRecovery::Entry::Kind kind) {
    return kind == NoteRecovery::Entry::Kind::recovered ? QStringLiteral("recovered")
                                                        : QStringLiteral("conflictCopy");
}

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

QString NoteRecovery::keep(const QString& notePath, const QString& text, const QDateTime& now) {
    QString stem = QFileInfo(notePath).fileName();
    if (stem.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) stem.chop(3);
    if (stem.isEmpty()) stem = QStringLiteral("Note");
    stem += QStringLiteral(" (recovered ") + now.toString(QStringLiteral("yyyy-MM-dd HHmm")) + u')';
    const QByteArray bytes = text.toUtf8();
    for (int n = 1;; ++n) {
        const QString path =
            folder() + u'/' + stem + (n == 1 ? QString() : u' ' + QString::number(n)) + QStringLiteral(".md");
        try {
            platform::FileWriteQueue::shared().call(
                path, [&] { platform::SaveFile::createExclusive(path, bytes); });
        } catch (const platform::FileWriteError& e) {
            if (e.error == EEXIST && n < 99) continue;  // that name is taken: the next one
            throw;
        }
        record({Entry::Kind::recovered, notePath, path});
        return path;
    }
}

void NoteRecovery::recordConflictCopy(const QString& notePath, const QString& copyPath) {
    record({Entry::Kind::conflictCopy, notePath, copyPath});
}

void NoteRecovery::record(const Entry& entry) {
    const QString path = recordPath();
    try {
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
    const QString path = recordPath();
    QList<Entry> entries;
    platform::FileWriteQueue::shared().call(path, [&] {
        entries = parse(readAll(path));
        QFile::remove(path);
    });
    return entries;
}

QString NoteRecovery::announcement(const QList<Entry>& entries) {
    QString recovered, copies;
    for (const Entry& e : entries) {
        const QString note = QFileInfo(e.notePath).fileName();
        const QString kept = QFileInfo(e.keptAt).fileName();
        if (e.kind == Entry::Kind::recovered)
            recovered += QStringLiteral("\n• “") + kept + QStringLiteral("”, the text of “") + note +
                         QStringLiteral("” (") + e.notePath + u')';
        else
            copies += QStringLiteral("\n• “") + kept + QStringLiteral("” beside “") + note +
                      QStringLiteral("” (") + QFileInfo(e.keptAt).absolutePath() + u')';
    }
    QString text;
    if (!recovered.isEmpty())
        text += QStringLiteral(
                    "When Tovramere Study last quit, some text could not be saved to its note, so it "
                    "was kept in the folder “") +
                folder() + QStringLiteral("”. Notes to recover:") + recovered;
    if (!copies.isEmpty()) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += QStringLiteral(
                    "When Tovramere Study last quit, some notes had changed on disk under your edits, "
                    "so your versions were kept in conflict copies:") +
                copies;
    }
    return text;
}

}  // namespace VaultKit
