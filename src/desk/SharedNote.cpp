#include "desk/SharedNote.h"

#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultPath.h"
#include "platform/AppNotifications.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

namespace desk {

SharedNote::SharedNote(VaultKit::VaultModel* vault, QString relPath, QObject* parent)
    : QObject(parent), vault_(vault), relPath_(std::move(relPath)), autosave_(autosaveMs) {
    if (!vault_) return;
    connect(vault_, &VaultKit::VaultModel::filesChanged, this, &SharedNote::follow);
    // Appends reach this note whether or not one of its views is on screen, and go to disk at once.
    connect(vault_, &VaultKit::VaultModel::appendRequested, this,
            [this](const QString& relPath, const QString& text, bool* taken) {
                if (relPath != relPath_ || *taken) return;
                *taken = true;
                append(text);
                flush();
            });
}

std::optional<QString> SharedNote::filePath() const { return leftVault_ ? std::nullopt : path_; }

bool SharedNote::checkInsideVault() {
    if (leftVault_) return false;
    if (!path_ || !vault_ || !vault_->vaultURL()) return true;
    if (!VaultKit::NoteConflict::leftVault(*vault_->vaultURL(), *path_, state_)) return true;
    // Never again through this path: what is there now is not the note.
    leftVault_ = true;
    autosave_.cancel();
    qWarning("note %s became a link or left the vault; treated as deleted", qPrintable(*path_));
    try {
        keptAt_ = VaultKit::NoteRecovery::keep(*path_, state_.text, QDateTime::currentDateTime(),
                                               VaultKit::NoteRecovery::Announce::no);
        state_.savedText = state_.text;
    } catch (const std::exception& e) {
        // Stays unsaved: the quit keeps it (keepEditsAtQuit) or asks first.
        failure_ = QStringLiteral(
                       "Its file became a link to a place outside the vault, and the text could "
                       "not be kept: ") +
                   QString::fromLocal8Bit(e.what());
    }
    emit stateChanged();
    return false;
}

void SharedNote::load() {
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
        state_ = VaultKit::NoteConflict::load(*path);
    } catch (const std::exception&) {
        missing_ = true;  // never set back by a later load
    }
    emit textChanged();
    emit stateChanged();
}

void SharedNote::follow() {
    if (!path_ || missing_ || leftVault_) return;
    // Our own autosave may be what changed the file: its outcome first, so it is not taken for
    // another program's change.
    settle();
    if (!checkInsideVault()) return;
    const QString before = state_.text;
    const QString vaultFolder = vault_ && vault_->vaultURL() ? *vault_->vaultURL() : QString();
    if (!VaultKit::NoteConflict::follow(*path_, state_, vaultFolder)) return;
    if (!checkInsideVault()) return;
    if (state_.text != before) emit textChanged();
    emit stateChanged();
}

std::optional<QString> SharedNote::resolve(VaultKit::NoteConflict::Choice choice, bool* failed) {
    if (failed) *failed = false;
    if (!path_ || leftVault_) return std::nullopt;
    autosave_.cancel();
    settle();
    if (!checkInsideVault()) return std::nullopt;
    const QString before = state_.text;
    std::optional<QString> copy;
    try {
        copy = VaultKit::NoteConflict::resolve(choice, *path_, state_, QDateTime::currentDateTime());
    } catch (const std::exception&) {
        if (failed) *failed = true;
        return std::nullopt;
    }
    if (state_.text != before) emit textChanged();
    emit stateChanged();
    if (vault_) vault_->rescan();
    if (!copy) return std::nullopt;
    return vault_ ? vault_->relativePath(*copy) : QFileInfo(*copy).fileName();
}

void SharedNote::setText(const QString& text) {
    if (text == state_.text) return;
    state_.text = text;
    emit textChanged();
    emit stateChanged();
    autosave_.schedule([this] { saveLater(); });
}

bool SharedNote::edit(const VaultKit::TextChange& change, const QObject* origin) {
    if (!change.applyTo(state_.text)) return false;
    emit edited(change, origin);
    emit stateChanged();
    autosave_.schedule([this] { saveLater(); });
    return true;
}

void SharedNote::append(const QString& snippet) { edit({state_.text.size(), 0, snippet}); }

void SharedNote::saveLater() {
    // An earlier autosave still on its way: its outcome decides what this one expects on disk.
    settle();
    const auto path = filePath();
    // Changed on disk under the edits: nothing is written until the reader chooses.
    if (!path || !isDirty() || state_.diskChanged || !checkInsideVault()) return;
    inflight_.emplace(state_.text, *path, state_.stamp, this, [this] {
        if (inflight_ && inflight_->outcome()) settle();
    });
}

void SharedNote::settle() {
    if (!inflight_) return;
    const VaultKit::QueuedNoteSave save = *std::exchange(inflight_, std::nullopt);
    const VaultKit::NoteWriter::Outcome outcome = save.wait();
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& e) {
            failed(e);
        }
        return;
    }
    saved(save.text(), *outcome.stamp);
}

void SharedNote::failed(const std::exception& error) {
    struct stat st {};
    const bool exists = path_ && ::lstat(QFile::encodeName(*path_).constData(), &st) == 0;
    if (!dynamic_cast<const VaultKit::NoteWriter::SaveError*>(&error) && exists) {
        // Full or read-only: no other program is involved, and nothing needs choosing.
        const QString reason = VaultKit::NoteWriter::failureText(error);
        if (failure_ != reason) {
            failure_ = reason;
            emit saveFailed(QStringLiteral("Couldn't save this note. ") + reason +
                            QStringLiteral(" Your text is still here."));
        }
        return;
    }
    // Changed or deleted on disk: the reader chooses in the bar; nothing is lost meanwhile.
    state_.diskChanged = true;
    emit stateChanged();
    emit saveRefused();
}

void SharedNote::saved(const QString& text, const VaultKit::NoteWriter::Stamp& stamp) {
    failure_.reset();
    state_.stamp = stamp;
    state_.savedText = text;
    state_.missing = false;
    state_.invalidBytesReplaced = false;  // what is on disk now is the text as shown
    emit stateChanged();
    if (vault_) vault_->rescan();
}

bool SharedNote::save() {
    settle();
    const auto path = filePath();
    if (!path || !checkInsideVault()) return false;
    if (state_.diskChanged) {
        emit saveRefused();  // waits for the reader's choice
        return false;
    }
    VaultKit::NoteWriter::Stamp stamp;
    try {
        stamp = VaultKit::NoteWriter::write(state_.text, *path, state_.stamp);
    } catch (const std::exception& e) {
        failed(e);
        return false;
    }
    saved(state_.text, stamp);
    return true;
}

void SharedNote::flush() {
    autosave_.cancel();
    settle();
    if (isDirty()) save();
}

std::optional<QString> SharedNote::keepEditsInConflictCopy(const QDateTime& now) {
    settle();
    const auto path = filePath();
    if (!path || !isDirty()) return std::nullopt;
    QString copy;
    try {
        copy = VaultKit::NoteConflict::writeCopy(*path, state_.text, now);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    state_.savedText = state_.text;  // kept: nothing is left to lose
    if (vault_) vault_->rescan();
    return vault_ ? vault_->relativePath(copy) : QFileInfo(copy).fileName();
}

void SharedNote::keepEditsAtQuit(const QDateTime& now) {
    settle();
    if (leftVault_ && path_ && isDirty()) {
        // Nothing goes beside a file that is no longer the note.
        try {
            VaultKit::NoteRecovery::keep(*path_, state_.text, now);
            state_.savedText = state_.text;
        } catch (const std::exception& e) {
            qWarning("edits to %s could not be kept anywhere at quit: %s", qPrintable(*path_), e.what());
        }
        return;
    }
    const auto path = filePath();
    if (!path || !isDirty()) return;
    try {
        VaultKit::NoteRecovery::recordConflictCopy(
            *path, VaultKit::NoteConflict::writeCopy(*path, state_.text, now));
    } catch (const std::exception&) {
        try {
            VaultKit::NoteRecovery::keep(*path, state_.text, now);
        } catch (const std::exception& e) {
            qWarning("edits to %s could not be kept anywhere at quit: %s", qPrintable(*path), e.what());
            return;
        }
    }
    state_.savedText = state_.text;  // kept: nothing is left to lose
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
                const QVariant relPath = info.value("relPath"), snippet = info.value("snippet");
                if (relPath.typeId() != QMetaType::QString || snippet.typeId() != QMetaType::QString) return;
                if (const auto note = find(relPath.toString())) {
                    note->append(snippet.toString());
                    note->flush();  // on disk at once, whether or not its view is on screen
                }
            });
}

std::shared_ptr<SharedNote> SharedNotes::acquire(VaultKit::VaultModel* vault, const QString& relPath) {
    Entry& entry = notes_[relPath];
    if (!entry.note) {
        entry.note = std::make_shared<SharedNote>(vault, relPath);
        entry.note->autosave().setInterval(autosaveMs_);
        // Typing that never pauses is still written this often.
        entry.note->autosave().setLongestWait(VaultKit::VaultModel::autosaveLongestWaitMs);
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
    if (const auto copy = note->keepEditsInConflictCopy(QDateTime::currentDateTime())) {
        emit conflictCopyWritten(note->relPath(), *copy);
        return;
    }
    // Its folder takes no copy either (read-only, full): the recovery folder does, as at quit.
    note->keepEditsAtQuit(QDateTime::currentDateTime());
}

void SharedNotes::requestFocus(const QString& relPath) {
    focusRequest_ = relPath;
    emit focusRequested(relPath);
}

bool SharedNotes::takeFocusRequest(const QString& relPath) {
    if (focusRequest_ != relPath) return false;
    focusRequest_.reset();
    return true;
}

QList<std::pair<QString, QString>> SharedNotes::unwritableEdits() {
    QList<std::pair<QString, QString>> failing;
    for (const Entry& entry : std::as_const(notes_)) {
        entry.note->flush();
        // A change on disk is settled at quit by a copy beside the note: nothing to ask.
        if (entry.note->isDirty() && !entry.note->conflicted() && entry.note->saveFailure())
            failing.append({entry.note->relPath(), *entry.note->saveFailure()});
    }
    return failing;
}

bool SharedNotes::anyDirty() const {
    return std::any_of(notes_.cbegin(), notes_.cend(),
                       [](const Entry& entry) { return entry.note->isDirty(); });
}

void SharedNotes::saveAll() {
    // At quit no alert is seen any more: where kept edits went is told at the next launch.
    for (const Entry& entry : std::as_const(notes_)) {
        entry.note->flush();
        if (entry.note->isDirty()) entry.note->keepEditsAtQuit(QDateTime::currentDateTime());
    }
}

}  // namespace desk
