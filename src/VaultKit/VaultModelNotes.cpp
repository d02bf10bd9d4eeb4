// Creating, reading, appending to, moving, renaming and trashing notes.
#include "VaultKit/Logging.h"
#include "VaultKit/NoteRenamer.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/NoteTrash.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultModelPaths.h"
#include "VaultKit/VaultPath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace VaultKit {
namespace {

using vaultpaths::itemExists;
using vaultpaths::joinRelative;

QString quoted(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

// Blanks and other space separators at both ends; line breaks stay (a name with one is refused).
QString trimSpaces(const QString& text) {
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0, end = text.size();
    while (start < end && isSpace(text[start])) ++start;
    while (end > start && isSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString errorText(const std::exception& e) {
    // The file-system errors carry "<what> <path>: <reason>"; the reader needs the reason.
    const QString text = QString::fromLocal8Bit(e.what());
    const qsizetype colon = text.lastIndexOf(QStringLiteral(": "));
    return colon < 0 ? text : text.mid(colon + 2);
}

}  // namespace

std::optional<VaultModel::FreeName> VaultModel::freeFileName(const QString& folderRel,
                                                             const QString& base) const {
    // The first free name: "<base>.md", then "<base> 2.md", "<base> 3.md", …
    for (std::int64_t n = 1;; ++n) {
        const QString name = n == 1 ? base : base + u' ' + QString::number(n);
        const QString relPath = joinRelative({folderRel, name + QStringLiteral(".md")});
        const auto path = resolve(relPath);
        if (!path || vaultpaths::lastComponent(relPath) != name + QStringLiteral(".md")) return std::nullopt;
        if (!itemExists(*path)) return FreeName{name, relPath, *path};
    }
}

std::optional<std::pair<QString, NoteWriter::Stamp>> VaultModel::createAt(const QString& folderRel,
                                                                          const QString& base,
                                                                          const QString& body) {
    const auto folder = resolveFolder(folderRel);
    if (!folder) return std::nullopt;
    QDir().mkpath(*folder);  // a failure shows in the write
    const auto free = freeFileName(folderRel, base);
    if (!free) return std::nullopt;
    try {
        const NoteWriter::Stamp stamp = NoteWriter::write(body, free->path, std::nullopt);
        return std::pair(free->name, stamp);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "new note not written:" << e.what();
        return std::nullopt;  // appeared meanwhile or could not be written: nothing replaced
    }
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
    const auto created = createAt(folderRel, title, body);
    if (!created) return std::nullopt;
    rescan();
    return joinRelative({folderRel, created->first + QStringLiteral(".md")});
}

std::optional<QString> VaultModel::createNoteInFolder(const QString& folder, const QString& title,
                                                      const QString& body) {
    if (!vaultURL_) return std::nullopt;
    const auto created = createAt(folder, title, body);
    if (!created) return std::nullopt;
    rescan();
    return joinRelative({folder, created->first + QStringLiteral(".md")});
}

std::optional<QString> VaultModel::noteText(const QString& relPath) const {
    const auto path = resolve(relPath);
    if (!path) return std::nullopt;
    return VaultIndexer::readUTF8(*path);
}

void VaultModel::createPassageNote(const QString& bookName, int chapter) {
    if (!vaultURL_) return;
    // The note open now is written first; when it cannot be, it stays open and nothing is created.
    if (!flushOpenNote()) return;
    const QString label = NoteScaffold::referenceLabel(bookName, chapter);
    const QString text = QStringLiteral("---\nrefs: [") + label + QStringLiteral("]\n---\n");
    const QString folderRel = notesRelPath(std::nullopt);
    const auto created = createAt(folderRel, label, text);
    if (!created) return;
    const QString relPath = joinRelative({folderRel, created->first + QStringLiteral(".md")});
    setOpenNote(NoteDocument{-1, *resolve(relPath), relPath, created->first, text, text, created->second});
    rescan();
}

std::optional<QString> VaultModel::createVerseNote(const QString& bookName, int chapter,
                                                   std::optional<int> verse,
                                                   const std::optional<QString>& text) {
    if (!vaultURL_) return std::nullopt;
    const QString folderRel = notesRelPath(std::nullopt);
    const auto created = createAt(folderRel, NoteScaffold::fileSafeReferenceLabel(bookName, chapter, verse),
                                  NoteScaffold::referenceNote(bookName, chapter, verse, text));
    if (!created) return std::nullopt;
    rescan();
    return joinRelative({folderRel, created->first + QStringLiteral(".md")});
}

void VaultModel::appendWithRetry(const QString& path, const QString& text, const QString& relPath) {
    // An append does not depend on what changed, so after a conflict it reads again and tries once
    // more; only a second refusal loses it, and then the reader is told.
    for (int attempt = 0; attempt < 2; ++attempt) {
        NoteWriter::Loaded loaded;
        try {
            loaded = NoteWriter::load(path);
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "note not read for appending:" << e.what();
            return;
        }
        try {
            const NoteWriter::Stamp stamp = NoteWriter::write(loaded.text + text, path, loaded.stamp);
            // The open note takes a clean append along; an edited one meets it as a conflict.
            if (openNote_ && openNote_->url == path && !openNote_->isEdited()) {
                NoteDocument document = *openNote_;
                document.text = document.savedText = loaded.text + text;
                document.loadedMtime = stamp;
                setOpenNote(document);
            }
            return;
        } catch (const NoteWriter::SaveError&) {
            continue;
        } catch (const std::exception&) {
            break;
        }
    }
    setConflictMessage(QStringLiteral("Couldn't add to ") + quoted(vaultpaths::lastComponent(relPath)) +
                       QStringLiteral(": it kept changing on disk. Nothing was added; try again."));
}

void VaultModel::appendToNote(const QString& relPath, const QString& text) {
    // Wherever the note is open its view takes the text into what it edits, so the append is
    // neither lost under the view nor met by it as a conflict.
    bool taken = false;
    emit appendRequested(relPath, text, &taken);
    if (taken) return;
    if (openNote_ && openNote_->relPath == relPath) {
        editOpenNote(openNote_->text + text);
        if (!openNote_->diskChanged) flushOpenNote();
        return;
    }
    const auto path = resolve(relPath);
    if (!path || !VaultIndexer::readUTF8(*path)) {
        setConflictMessage(QStringLiteral("Couldn't add to ") + quoted(vaultpaths::lastComponent(relPath)) +
                           QStringLiteral(": the note is missing or cannot be read. Nothing was added."));
        return;
    }
    appendWithRetry(*path, text, relPath);
    rescan();
}

bool VaultModel::trashNote(const QString& relPath) {
    const auto path = resolve(relPath);
    if (!path || !itemExists(*path)) return false;
    const bool isOpen = openNote_ && openNote_->relPath == relPath;
    // The open note's last edits go with it into the trash; refused, it stays where it is.
    if (isOpen && !flushOpenNote()) return false;
    if (!NoteTrash::moveToTrash(*path, *VaultPath::canonical(*vaultURL_))) return false;
    if (isOpen) {
        stopAutosave();
        setOpenNote(std::nullopt);
    }
    rescan();
    return true;
}

void VaultModel::createFolder(const QString& parent, const QString& name) {
    if (!vaultURL_) return;
    // A hidden folder would never show in the tree: refused like a name with a slash.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return;
    const auto folder = resolve(joinRelative({parent, name}));
    if (!folder || (!parent.isEmpty() && !resolve(parent))) return;
    QDir().mkpath(*folder);  // "already exists" and other failures alike: nothing to report
    rescan();
}

std::optional<QString> VaultModel::dragPayloadPath(const QString& payload) {
    if (!payload.startsWith(QLatin1String(dragPrefix))) return std::nullopt;
    const QString relPath = payload.mid(QLatin1String(dragPrefix).size());
    if (relPath.isEmpty()) return std::nullopt;
    return relPath;
}

std::optional<QString> VaultModel::moveNote(const QString& relPath, const QString& destinationFolder) {
    const auto source = resolve(relPath);
    const auto destination = resolveFolder(destinationFolder);
    if (!source || !destination) return std::nullopt;
    const QString fileName = vaultpaths::lastComponent(joinRelative({relPath}));
    const QString newRelPath = joinRelative({destinationFolder, fileName});
    const auto target = resolve(newRelPath);
    if (!target || *target == *source) return std::nullopt;
    if (itemExists(*target)) {
        const QString where =
            destinationFolder.isEmpty() ? QStringLiteral("the vault root") : destinationFolder;
        setConflictMessage(quoted(fileName) + QStringLiteral(" already exists in ") + where + u'.');
        return std::nullopt;
    }
    // An autosave of the open note on its way is taken in first: heard of after the move, its
    // outcome would name the old path and the note's own write would look like another program's.
    if (openNote_ && openNote_->relPath == relPath) settleAutosave();
    try {
        if (!QFileInfo(*destination).isDir())
            throw std::runtime_error(
                ("no folder " + destinationFolder + ": No such file or directory").toStdString());
        NoteWriter::move(*source, *target);
    } catch (const std::exception& e) {
        setConflictMessage(QStringLiteral("Couldn't move ") + quoted(fileName) + QStringLiteral(": ") +
                           errorText(e));
        return std::nullopt;
    }
    openNoteMoved(relPath, newRelPath);
    rescan();
    return newRelPath;
}

void VaultModel::openNoteMoved(const QString& from, const QString& to) {
    // The open note follows its file, so its next save goes to the new place without a false conflict.
    if (!openNote_ || openNote_->relPath != from) return;
    NoteDocument document = *openNote_;
    document.relPath = to;
    document.url = resolve(to).value_or(document.url);
    setOpenNote(document);
}

std::optional<QString> VaultModel::renameNote(const QString& relPath, const QString& newName) {
    if (!vaultURL_) return std::nullopt;
    const QString name = trimSpaces(newName);
    if (name.isEmpty() || name.contains(u'/') || name.contains(u':')) {
        setConflictMessage(QStringLiteral("Note names can't be empty or contain “/” or “:”."));
        return std::nullopt;
    }
    // A hidden file would vanish from index and tree; the link characters would turn every
    // rewritten link into a link to something else; a line break would leave the name unlinkable.
    static const QString linkCharacters = QStringLiteral("[]|#^");
    if (name.startsWith(u'.') || std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            return linkCharacters.contains(c) || c.category() == QChar::Other_Control;
        })) {
        setConflictMessage(
            QStringLiteral("Note names can't start with “.” or contain “[”, “]”, “|”, “#”, “^” "
                           "or a line break."));
        return std::nullopt;
    }
    const auto oldPath = resolve(relPath);
    if (!oldPath || !index_) return std::nullopt;
    std::optional<NoteRow> row;
    try {
        row = index_->note(relPath);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "index lookup for a rename failed:" << e.what();
    }
    if (!row) return std::nullopt;

    const QString folder = vaultpaths::parentOf(relPath);
    const QString newRelPath = joinRelative({folder, name + QStringLiteral(".md")});
    if (newRelPath == relPath) return relPath;
    const auto newPath = resolve(newRelPath);
    if (!newPath) return std::nullopt;
    if (itemExists(*newPath)) {
        setConflictMessage(quoted(name + QStringLiteral(".md")) +
                           QStringLiteral(" already exists in that folder."));
        return std::nullopt;
    }

    const QSet<QString> names = NoteRenamer::aliases(relPath, row->title);
    QSet<QString> linking;
    try {
        for (const Backlink& link : index_->backlinks(row->id)) linking.insert(link.note.relPath);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "backlinks for a rename not read:" << e.what();
    }
    // The open note's edits are written first, so the rewriting below works on them.
    if (openNote_ && openNote_->relPath == relPath) flushOpenNote();
    linking.insert(newRelPath);
    linking.remove(relPath);
    QStringList notes(linking.cbegin(), linking.cend());
    notes.sort();
    QStringList nameList(names.cbegin(), names.cend());
    nameList.sort();
    NoteRenamer::Journal journal{*vaultURL_, relPath, newRelPath, nameList, name, notes, {}};
    try {
        NoteRenamer::writeJournal(journal);
    } catch (const std::exception& e) {
        // The rename goes ahead; only finishing it after an interruption is lost.
        qCWarning(vaultLog) << "rename journal not written:" << e.what();
    }

    try {
        NoteWriter::move(*oldPath, *newPath);
    } catch (const std::exception& e) {
        NoteRenamer::removeJournal(journal);
        setConflictMessage(QStringLiteral("Couldn't rename: ") + errorText(e));
        return std::nullopt;
    }
    openNoteMoved(relPath, newRelPath);
    startLinkRewrite(journal);
    return newRelPath;
}

void VaultModel::startLinkRewrite(const NoteRenamer::Journal& journal) {
    ++renamesRunning_;
    stopRename_ = false;
    renamePool_.start([this, journal] {
        NoteRenamer::Outcome outcome;
        try {
            outcome = NoteRenamer::rewriteLinks(journal, stopRename_);
            if (!outcome.stopped) NoteRenamer::removeJournal(journal);
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "rename links not rewritten:" << e.what();
        }
        // Posted to the model: dropped if it is gone (its destructor waits for this task first).
        QMetaObject::invokeMethod(
            this, [this, outcome] { linkRewriteFinished(outcome); }, Qt::QueuedConnection);
    });
}

void VaultModel::linkRewriteFinished(const NoteRenamer::Outcome& outcome) {
    --renamesRunning_;
    // A clean open note takes its rewritten text; an edited one keeps the reader's text and meets the
    // change as a conflict at its next save.
    for (const NoteRenamer::Written& written : outcome.written) {
        if (openNote_ && openNote_->relPath == written.relPath && !openNote_->isEdited() &&
            openNote_->savedText == written.before) {
            NoteDocument document = *openNote_;
            document.text = document.savedText = written.after;
            document.loadedMtime = written.stamp;
            setOpenNote(document);
        }
    }
    QStringList failures = outcome.failures;
    if (!failures.isEmpty()) {
        failures.sort();
        setConflictMessage(QStringLiteral("Renamed, but links could not be updated in: ") +
                           failures.join(QStringLiteral(", ")) +
                           QStringLiteral(". Those files changed while renaming — update them manually."));
    }
    rescan();
    emit renameFinished();
}

void VaultModel::resumeInterruptedRename() {
    for (const NoteRenamer::Journal& journal : NoteRenamer::readJournals()) {
        if (journal.vault != *vaultURL_) continue;  // another vault's: finished when it opens
        const auto from = resolve(journal.from), to = resolve(journal.to);
        if (!to || (from && itemExists(*from) && !itemExists(*to))) {
            NoteRenamer::removeJournal(journal);  // the note never moved: nothing had changed
            continue;
        }
        qCInfo(vaultLog) << "finishing the rename of" << journal.from << "to" << journal.to;
        startLinkRewrite(journal);
    }
}

}  // namespace VaultKit
