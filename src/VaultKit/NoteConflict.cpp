#include "VaultKit/NoteConflict.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace VaultKit {
namespace {

bool exists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The disk text taken as the note's, or the note marked missing when the file is gone.
void takeDisk(const QString& path, NoteFileState& state) {
    if (!exists(path)) {
        state.missing = true;
        state.savedText = state.text;  // nothing to compare with: kept as it is, not edited
        state.stamp.reset();
    } else {
        state = NoteConflict::load(path);
    }
    state.diskChanged = false;
}

}  // namespace

NoteFileState NoteConflict::load(const QString& path) {
    const NoteWriter::Loaded loaded = NoteWriter::load(path);
    return NoteFileState{loaded.text, loaded.text, loaded.stamp, false, false};
}

bool NoteConflict::follow(const QString& path, NoteFileState& state) {
    const NoteFileState before = state;
    const bool there = exists(path);
    if (state.stamp && there && NoteWriter::isUnchanged(path, *state.stamp)) return false;
    if (!state.stamp && !there) return false;  // still missing (or never written)
    if (state.isEdited()) {
        state.diskChanged = true;
    } else if (!there) {
        state.missing = true;
        state.stamp.reset();
    } else {
        try {
            state = load(path);
        } catch (const std::exception&) {
            return false;  // unreadable for now (being written, not UTF-8): the next change retries
        }
    }
    return state != before;
}

std::optional<QString> NoteConflict::resolve(Choice choice, const QString& path, NoteFileState& state,
                                             const QDateTime& now) {
    std::optional<QString> copy;
    switch (choice) {
    case Choice::reload:
    case Choice::saveAsCopy:
        if (state.isEdited() || choice == Choice::saveAsCopy) copy = writeCopy(path, state.text, now);
        takeDisk(path, state);
        break;
    case Choice::keepMine: {
        NoteFileState next = state;
        if (exists(path)) {
            const NoteFileState disk = load(path);
            if (disk.text != state.text) copy = writeCopy(path, disk.text, now);
            next.stamp = NoteWriter::write(state.text, path, disk.stamp);
        } else {
            next.stamp = NoteWriter::write(state.text, path, std::nullopt);
        }
        next.savedText = next.text;
        next.missing = next.diskChanged = false;
        state = next;
        break;
    }
    }
    return copy;
}

QString NoteConflict::writeCopy(const QString& notePath, const QString& text, const QDateTime& now) {
    const QFileInfo info(notePath);
    QString stem = info.fileName();
    if (stem.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) stem.chop(3);
    stem += QStringLiteral(" (conflict ") + now.toString(QStringLiteral("yyyy-MM-dd HHmm")) + u')';
    for (int n = 1;; ++n) {
        const QString path = info.absolutePath() + u'/' + stem +
                             (n == 1 ? QString() : u' ' + QString::number(n)) + QStringLiteral(".md");
        try {
            NoteWriter::write(text, path, std::nullopt);  // created exclusively
            return path;
        } catch (const NoteWriter::SaveError&) {
            if (n >= 99) throw;  // that name is taken: the next one
        }
    }
}

}  // namespace VaultKit
