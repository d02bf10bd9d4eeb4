/*
 * Holds one text per open note for all its views and writes it to disk by delayed autosave, direct
 * save or flush. Each write of the note passes the stamp from the last load or save, and a refused
 * write marks the note conflicted. At most one queued save is in flight, and settle() collects its
 * result before the stamp is used again. The registry counts views per path; when the last one
 * leaves, edits that could not be saved go to a conflict copy.
 */
#include "app/tabs/SharedNote.h"

#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultPath.h"
#include "platform/AppNotifications.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace app {

SharedNote::SharedNote(VaultKit::VaultModel* vault, QString relPath, QObject* parent)
    : QObject(parent), vault_(vault), relPath_(std::move(relPath)), autosave_(autosaveMs) {}

std::optional<QString> SharedNote::filePath() const { return path_; }

void SharedNote::load() {
    // A save still in flight has to end first, or its result would later replace the stamp and
    // saved text loaded here.
    settle();
    // The file is the one of the vault open now; a vault chosen later never receives this text.
    path_ = vault_ && vault_->vaultURL() ? VaultKit::VaultPath::resolve(*vault_->vaultURL(), relPath_)
                                         : std::nullopt;
    const auto path = path_;
    if (!path) {
        missing_ = true;
        emit stateChanged();
        return;
    }
    try {
        const VaultKit::NoteWriter::Loaded loaded = VaultKit::NoteWriter::load(*path);
        text_ = savedText_ = loaded.text;
        stamp_ = loaded.stamp;
        conflicted_ = false;
    } catch (const std::exception&) {
        missing_ = true;  // never set back by a later load
    }
    emit textChanged();
    emit stateChanged();
}

void SharedNote::setText(const QString& text) {
    // Equal text stops here, so a view that hands textChanged back neither loops nor restarts the
    // autosave delay.
    if (text == text_) return;
    text_ = text;
    emit textChanged();
    emit stateChanged();
    autosave_.schedule([this] { saveLater(); });
}

void SharedNote::append(const QString& snippet) { setText(text_ + snippet); }

void SharedNote::saveLater() {
    // An earlier autosave still on its way: its outcome decides what this one expects on disk.
    settle();
    const auto path = filePath();
    if (!path || !isDirty()) return;
    // By the time the callback runs, another caller may have settled this save or a newer one may
    // have taken its place, so it acts only on a save that has an outcome.
    inflight_.emplace(text_, *path, stamp_, this, [this] {
        if (inflight_ && inflight_->outcome()) settle();
    });
}

void SharedNote::settle() {
    if (!inflight_) return;
    // Taken out of the member before waiting and emitting, so a slot that calls save() or flush()
    // finds nothing in flight and cannot settle the same save twice.
    const VaultKit::QueuedNoteSave save = *std::exchange(inflight_, std::nullopt);
    const VaultKit::NoteWriter::Outcome outcome = save.wait();
    if (outcome.error) {
        conflicted_ = true;
        emit stateChanged();
        emit saveRefused();
        return;
    }
    // Records the text the save carried, not text_, which may have moved on: with "ab" queued and
    // "abc" typed since, savedText_ becomes "ab" and the last letter still counts as unsaved.
    saved(save.text(), *outcome.stamp);
}

void SharedNote::saved(const QString& text, const VaultKit::NoteWriter::Stamp& stamp) {
    stamp_ = stamp;
    savedText_ = text;
    conflicted_ = false;
    emit stateChanged();
    if (vault_) vault_->rescan();
}

bool SharedNote::save() {
    // Brings stamp_ up to date with the queued write, so that this one does not expect an older
    // state of the file.
    settle();
    const auto path = filePath();
    if (!path) return false;
    VaultKit::NoteWriter::Stamp stamp;
    try {
        stamp = VaultKit::NoteWriter::write(text_, *path, stamp_);
    } catch (const std::exception&) {
        conflicted_ = true;
        emit stateChanged();
        emit saveRefused();
        return false;
    }
    saved(text_, stamp);
    return true;
}

// The timer is cancelled first so that no autosave fires after the flush. A failed save shows in
// isDirty(), which callers check, as its result is dropped here.
void SharedNote::flush() {
    autosave_.cancel();
    settle();
    if (isDirty()) save();
}

std::optional<QString> SharedNote::keepEditsInConflictCopy(const QDateTime& now) {
    settle();
    const auto path = filePath();
    if (!path || !isDirty()) return std::nullopt;
    const QFileInfo info(*path);
    const QString stem = info.completeBaseName() + " (conflict " + now.toString("yyyy-MM-dd HHmm") + ")";
    // The returned path is relative to the vault: "a/b/c.md" gives the folder "a/b/", and a note
    // at the top gives an empty one.
    const QString folderRel = relPath_.contains(u'/') ? relPath_.section(u'/', 0, -2) + u'/' : QString();
    // The first try has no number, later ones end in " 2" up to " 99"; after that the edits stay
    // unsaved and no name is returned.
    for (int n = 1; n < 100; ++n) {
        const QString name = stem + (n == 1 ? QString() : u' ' + QString::number(n)) + ".md";
        try {
            // Created exclusively: a copy never replaces anything.
            VaultKit::NoteWriter::save(text_, info.absolutePath() + u'/' + name, std::nullopt);
        } catch (const VaultKit::NoteWriter::SaveError&) {
            continue;  // that name is taken
        } catch (const std::exception&) {
            return std::nullopt;
        }
        savedText_ = text_;  // kept: nothing is left to lose
        if (vault_) vault_->rescan();
        return folderRel + name;
    }
    return std::nullopt;
}

SharedNotes& SharedNotes::shared() {
    static SharedNotes instance;
    return instance;
}

SharedNotes::SharedNotes() {
    // An append reaches a shown note once, whichever of its views are on screen.
    connect(&platform::AppNotifications::shared(), &platform::AppNotifications::posted, this,
            [this](const QString& name, const QVariantMap& info) {
                if (name != u"appendToNote") return;
                // A missing key yields an invalid variant, which fails the type check below. A
                // note that no view holds is left alone by this handler.
                const QVariant relPath = info.value("relPath"), snippet = info.value("snippet");
                if (relPath.typeId() != QMetaType::QString || snippet.typeId() != QMetaType::QString) return;
                if (const auto note = find(relPath.toString())) note->append(snippet.toString());
            });
}

// The first view of a path creates and loads the note, later ones share it. Each call needs one
// matching release().
std::shared_ptr<SharedNote> SharedNotes::acquire(VaultKit::VaultModel* vault, const QString& relPath) {
    Entry& entry = notes_[relPath];
    if (!entry.note) {
        entry.note = std::make_shared<SharedNote>(vault, relPath);
        entry.note->autosave().setInterval(autosaveMs_);
        entry.note->load();
    }
    ++entry.views;
    return entry.note;
}

std::shared_ptr<SharedNote> SharedNotes::find(const QString& relPath) const {
    const auto found = notes_.constFind(relPath);
    return found == notes_.constEnd() ? nullptr : found->note;
}

void SharedNotes::release(const std::shared_ptr<SharedNote>& note) {
    if (!note) return;
    auto found = notes_.find(note->relPath());
    if (found == notes_.end() || found->note != note) {
        settle(note);
        return;
    }
    // With two views, the first release only flushes and the entry stays; the second drops the
    // entry and may write a conflict copy.
    if (--found->views > 0) {
        note->flush();
        return;
    }
    notes_.erase(found);
    settle(note);
}

void SharedNotes::settle(const std::shared_ptr<SharedNote>& note) {
    note->flush();
    if (!note->isDirty()) return;
    if (const auto copy = note->keepEditsInConflictCopy(QDateTime::currentDateTime()))
        emit conflictCopyWritten(note->relPath(), *copy);
}

void SharedNotes::saveAll() {
    for (const Entry& entry : std::as_const(notes_)) settle(entry.note);
}

}  // namespace app
