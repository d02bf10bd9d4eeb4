/*
 * Keeps a note's state in memory in step with a file that other programs may change too. load
 * reads text and stamp together, strictly at first and then, if that fails, with invalid bytes
 * replaced; follow checks that stamp against the disk, reloads a clean note and merely flags an
 * edited one. resolve settles the flagged change, putting the losing text into a copy through
 * writeCopy before the note or its state is overwritten. copyName reads such a file name back, so
 * its pattern and the name writeCopy builds have to change together.
 */
#include "VaultKit/NoteConflict.h"

#include "VaultKit/VaultPath.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sys/stat.h>

namespace VaultKit {
namespace {

// stat follows symbolic links, so a link whose target is gone counts as no file, as does any path
// for which stat fails.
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
        // load returns a complete new state before the assignment, so if it throws, the caller's
        // state is still the old one.
        state = NoteConflict::load(path);
    }
    state.diskChanged = false;
}

}  // namespace

NoteFileState NoteConflict::load(const QString& path) {
    const bool linked = VaultPath::isLink(path);
    try {
        const NoteWriter::Loaded loaded = NoteWriter::load(path);
        NoteFileState state{loaded.text, loaded.text, loaded.stamp, false, false};
        state.linked = linked;
        return state;
    } catch (const NoteWriter::FileError&) {
        // The strict read's failure may have other causes than bad UTF-8. The second reader
        // returns none for those, and the first error then goes on to the caller through the
        // rethrow below.
        if (auto lossy = loadReplacingInvalidBytes(path)) {
            lossy->linked = linked;
            return *lossy;
        }
        throw;
    }
}

bool NoteConflict::leftVault(const QString& vaultFolder, const QString& path, NoteFileState& state) {
    if (VaultPath::holdsNote(vaultFolder, path, state.linked)) return false;
    // savedText is left alone as well, so a note without edits stays unedited while it is marked
    // missing.
    state.missing = true;
    state.stamp.reset();
    state.diskChanged = false;
    return true;
}

std::optional<NoteFileState> NoteConflict::loadReplacingInvalidBytes(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    // Anything but a regular file is refused before the open, since opening a FIFO, for instance,
    // could block.
    if (::stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    struct stat after {};
    // Written to while we read: the next change of the file loads it again.
    if (::stat(name.constData(), &after) != 0 || after.st_ino != before.st_ino ||
        after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != before.st_mtim.tv_nsec || bytes.size() != before.st_size)
        return std::nullopt;
    // With this flag a leading byte order mark stays in the text as U+FEFF instead of being
    // dropped, so writing the text back keeps it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError()) return std::nullopt;  // valid after all: not this reader's case
    // The stamp is the file's as it is, so an edit is written only over these very bytes.
    const NoteWriter::Stamp stamp{
        FileTime{std::int64_t(before.st_mtim.tv_sec), std::int64_t(before.st_mtim.tv_nsec)},
        std::uint64_t(before.st_dev), std::uint64_t(before.st_ino), std::int64_t(before.st_size),
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
    NoteFileState state{text, text, stamp, false, false};
    state.invalidBytesReplaced = true;
    return state;
}

bool NoteConflict::follow(const QString& path, NoteFileState& state, const QString& vaultFolder) {
    // The return value comes from comparing with this copy, so a repeated call that finds the same
    // situation, such as a note already marked missing, reports no change.
    const NoteFileState before = state;
    if (!vaultFolder.isEmpty() && leftVault(vaultFolder, path, state)) return state != before;
    const bool there = exists(path);
    // A note with no stamp but a file at its path passes both checks and is loaded further down;
    // this is how a missing note comes back once its file reappears.
    if (state.stamp && there && NoteWriter::isUnchanged(path, *state.stamp)) return false;
    if (!state.stamp && !there) return false;  // still missing (or never written)
    if (state.isEdited()) {
        // Deletion under edits lands here too: the note is flagged as changed, not marked missing.
        // Text and stamp stay as they were until resolve is called.
        state.diskChanged = true;
    } else if (!there) {
        state.missing = true;
        state.stamp.reset();
    } else {
        try {
            NoteFileState loaded = load(path);
            // Swapped while it was read: what was read is not the note's.
            if (!vaultFolder.isEmpty() && leftVault(vaultFolder, path, loaded)) {
                // The first check marked only the freshly loaded state, which is dropped here. The
                // note's own state is marked separately and so keeps the text it had before the
                // swap.
                leftVault(vaultFolder, path, state);
                return state != before;
            }
            state = loaded;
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
            // The copy must come first, because takeDisk replaces state.text. If writing it
            // throws, the state has not been touched yet. For reload, a note without edits needs
            // no copy; saveAsCopy writes one regardless.
            if (state.isEdited() || choice == Choice::saveAsCopy) copy = writeCopy(path, state.text, now);
            takeDisk(path, state);
            break;
        case Choice::keepMine: {
            // Changes are collected in a separate state and assigned after the write has
            // succeeded, so an exception from load, writeCopy or write leaves the caller's state
            // as it was.
            NoteFileState next = state;
            if (exists(path)) {
                const NoteFileState disk = load(path);
                if (disk.text != state.text) copy = writeCopy(path, disk.text, now);
                // The stamp comes from the read that supplied the copied text, not from the older
                // state.stamp, which the change on disk has made out of date.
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
    // The first try has no number, the second ends in " 2", and so on up to " 99"; the SaveError
    // of that last try reaches the caller.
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

std::optional<ConflictCopyName> NoteConflict::copyName(QStringView fileName) {
    // Compiled once and shared by later calls. The optional number accepts 2 to 99, the range
    // writeCopy produces, so a name ending in " 1" is no match. "Plan (conflict 2026-03-04 0915)
    // 2.md" gives "Plan", that minute and 2; without a number the result is 1. The first group is
    // greedy, so for a copy of a copy just the last marker is split off.
    static const QRegularExpression re = [] {
        QRegularExpression r(
            QStringLiteral(R"(^(.+) \(conflict (\d{4}-\d{2}-\d{2} \d{4})\)(?: ([2-9]|[1-9]\d))?\.md$)"),
            QRegularExpression::CaseInsensitiveOption);
        r.optimize();
        return r;
    }();
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch()) return std::nullopt;
    const QDateTime made = QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd HHmm"));
    if (!made.isValid()) return std::nullopt;  // "(conflict 2026-13-45 9999)" is the reader's own name
    return ConflictCopyName{m.captured(1), made, m.hasCaptured(3) ? m.captured(3).toInt() : 1};
}

QString NoteConflict::copyTitle(const QString& noteTitle, const ConflictCopyName& copy) {
    const QString when = copy.made.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return copy.number > 1
               ? QStringLiteral("%1 (conflict copy %2, %3)").arg(noteTitle).arg(copy.number).arg(when)
               : QStringLiteral("%1 (conflict copy, %2)").arg(noteTitle, when);
}

}  // namespace VaultKit
