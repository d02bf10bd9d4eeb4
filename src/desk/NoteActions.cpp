/*
 * Works out which verses of one chapter have notes, and sends a verse's text to a new note, an
 * existing one or the study log. build() comes first: it fixes book name, chapter, notes and
 * append target, and the other methods read those fields, so a caller adds just the verse.
 * gather() is kept apart from vault and index and works on the rows alone. Writing leaves the
 * stored notes as they are, so a new note's dot takes another build().
 */
#include "desk/NoteActions.h"

#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultIndex.h"
#include "VaultKit/VaultModel.h"
#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "desk/CiteMenuModel.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace desk {

NoteActions::NoteMap NoteActions::gather(const QList<VaultKit::NoteRangeHit>& rows, std::int64_t lo,
                                         std::int64_t hi) {
    NoteMap notes;
    // A verse 2,000 notes cite would compare each with every one listed before it: a set says at once.
    QSet<std::pair<std::int64_t, QString>> listed;
    for (const VaultKit::NoteRangeHit& row : rows) {
        const std::int64_t start = row.ref.verseStart, end = row.ref.verseEnd;
        // A whole chapter (or a range up to a chapter's end) is no verse's note.
        if (corpus::VerseID::verse(end) == 999) continue;
        // Clips the reference to the chapter: one from verse 16 to 18 inside it runs for 16, 17
        // and 18, while one wholly outside gives from > to and adds nothing.
        const std::int64_t from = std::max(start, lo), to = std::min(end, hi);
        for (std::int64_t id = from; id <= to; ++id) {
            const std::int64_t verse = corpus::VerseID::verse(id);
            // Two references in one note may overlap: with 3 to 5 and then 4 to 6, the second row
            // adds just verse 6.
            if (listed.contains({verse, row.note.relPath})) continue;
            listed.insert({verse, row.note.relPath});
            // The entry for a verse is created here, together with its first note, so a key in the
            // map means at least one note; build() relies on that for the dots.
            notes[verse].append({row.note.title, row.note.relPath});
        }
    }
    return notes;
}

std::optional<NoteActions> NoteActions::build(VaultKit::VaultModel* vault, const corpus::Canon& canon,
                                              const std::optional<QString>& lastNoteRelPath,
                                              std::int64_t book, std::int64_t chapter) {
    if (!vault || !vault->vaultURL()) return std::nullopt;
    NoteActions actions;
    actions.chapter_ = chapter;
    actions.bookName_ = canon.name(book);
    const auto [lo, hi] = corpus::VerseID::chapterRange(book, chapter);
    if (VaultKit::VaultIndex* index = vault->index()) {
        try {
            // The assignment happens after both calls have returned, so a throw leaves notes_
            // empty, not half filled.
            actions.notes_ = gather(index->notesInRange(lo, hi), lo, hi);
        } catch (const std::exception&) {
            // An index that fails shows no dots; the capture entries stay.
        }
    }
    for (auto it = actions.notes_.cbegin(); it != actions.notes_.cend(); ++it)
        actions.dotVerses_.insert(it.key());
    if (const auto note = CiteMenuModel::activeNote(lastNoteRelPath)) {
        actions.appendTarget_ = note->relPath;
        actions.appendTargetTitle_ = note->displayName;
    }
    return actions;
}

QString NoteActions::referenceLabel(std::int64_t verse) const {
    return VaultKit::NoteScaffold::referenceLabel(bookName_, int(chapter_), int(verse));
}

QString NoteActions::captureTitle(std::int64_t verse) const {
    return QStringLiteral("New Note on ") + referenceLabel(verse);
}

std::optional<QString> NoteActions::capture(LayoutController& controller, std::int64_t verse,
                                            const QString& text) const {
    VaultKit::VaultModel* vault = controller.vault();
    if (!vault) return std::nullopt;
    const auto path = vault->createVerseNote(bookName_, int(chapter_), int(verse), text);
    // Without a path nothing was written, so the pane keeps what it shows.
    if (path) openNote(controller, *path);
    return path;
}

void NoteActions::append(const ShownNotes& shown, VaultKit::VaultModel* vault, std::int64_t verse,
                         const QString& text) const {
    // Always the note that was the target when these actions were built, as the menu named it.
    if (!appendTarget_) return;
    const QString snippet = VaultKit::NoteScaffold::captureBlock(text, bookName_, int(chapter_), int(verse));
    CiteMenuModel::deliverToNote(snippet, *appendTarget_, shown, vault);
}

void NoteActions::captureToday(VaultKit::VaultModel* vault, std::int64_t verse, const QString& text) const {
    if (vault) vault->captureToStudyLog(referenceLabel(verse), text);
}

void NoteActions::openNote(LayoutController& controller, const QString& relPath) {
    controller.opener().openNote(relPath);
}

}  // namespace desk
