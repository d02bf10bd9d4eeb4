// The daily study log: one note per local day in "Study Log" of the notes folder.
#include "VaultKit/Logging.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/StudyLogDate.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultModelPaths.h"

#include <QDir>

namespace VaultKit {

// A missing note is created with header and entry in a single write, so a new file never needs the
// append further down. Without a vault nothing happens.
void VaultModel::appendStudyLog(const QString& entry, const QString& longDate, const QString& isoDay) {
    if (!vaultURL_) return;
    const QString folderRel = notesRelPath(QString::fromLatin1(studyLogFolder));
    if (const auto folder = resolveFolder(folderRel)) QDir().mkpath(*folder);
    const QString relPath = vaultpaths::joinRelative({folderRel, isoDay + QStringLiteral(".md")});
    const auto path = resolve(relPath);
    // Besides the vault check, the file name must come out as the day plus ".md", which turns away
    // a day text that would not stand as one path component.
    if (!path || vaultpaths::lastComponent(relPath) != isoDay + QStringLiteral(".md")) return;

    bool exists = vaultpaths::itemExists(*path);
    if (!exists) {
        try {
            // The file can appear between the existence check and this write. SaveError is taken
            // as that case: it sets exists, so the entry goes through the append branch instead of
            // being lost. Other failures leave exists false and the append is skipped.
            NoteWriter::write(NoteScaffold::studyLogHeader(longDate) + entry, *path, std::nullopt);
        } catch (const NoteWriter::SaveError&) {
            exists = true;  // written by someone else meanwhile: append to theirs
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "study log not created:" << e.what();
        }
    }
    if (exists) {
        if (!VaultIndexer::readUTF8(*path)) return;  // unreadable: nothing written, nothing to re-index
        appendWithRetry(*path, entry, relPath);
    }
    rescan();
}

void VaultModel::captureToStudyLog(const QString& heading, const QString& body) {
    const QDateTime moment = now();  // one moment names the time, the day and the header's date
    QString entry = QStringLiteral("\n## ") + StudyLogDate::shortTime(moment) + QStringLiteral(" · ") +
                    heading + QStringLiteral("\n\n");
    const QString trimmed = body.trimmed();
    // A body of nothing but white space leaves the entry as the heading alone. Otherwise "a\n\nb"
    // becomes "> a\n> \n> b\n": the empty line is prefixed too, which keeps the quote in one
    // piece.
    if (!trimmed.isEmpty()) {
        QStringList lines = trimmed.split(u'\n');
        for (QString& line : lines) line.prepend(QStringLiteral("> "));
        entry += lines.join(u'\n') + u'\n';
    }
    appendStudyLog(entry, StudyLogDate::longDate(moment), StudyLogDate::day(moment));
}

// Gives the vault-relative path of today's note, first creating it with just the header if it is
// missing. None means no vault, a path that does not resolve, or a failed creation.
std::optional<QString> VaultModel::openTodaysNote() {
    if (!vaultURL_) return std::nullopt;
    // Read once, so that the file name and the header agree even when midnight passes during the
    // call.
    const QDateTime moment = now();
    const QString folderRel = notesRelPath(QString::fromLatin1(studyLogFolder));
    const QString relPath =
        vaultpaths::joinRelative({folderRel, StudyLogDate::day(moment) + QStringLiteral(".md")});
    const auto path = resolve(relPath);
    if (!path) return std::nullopt;
    if (vaultpaths::itemExists(*path)) return relPath;
    if (const auto folder = resolveFolder(folderRel)) QDir().mkpath(*folder);
    try {
        NoteWriter::write(NoteScaffold::studyLogHeader(StudyLogDate::longDate(moment)), *path, std::nullopt);
    } catch (const NoteWriter::SaveError&) {
        return relPath;  // created by someone else meanwhile: that is today's note
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "study log not created:" << e.what();
        return std::nullopt;
    }
    // Reached only when this call created the note.
    rescan();
    return relPath;
}

}  // namespace VaultKit
