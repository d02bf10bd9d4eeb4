// Small services that bridge the desk to the notes vault and the reading settings: passage study
// notes, the notes part of the research search, and the reading text size.
#include "VaultKit/NoteScaffold.h"
#include "desk/LayoutController.h"
#include "desk/ReadingPreferences.h"
#include "desk/VaultNotesSearch.h"
#include "platform/Settings.h"

#include <QDate>

namespace desk {

using layout_model::Pane;

void LayoutController::newStudyNote(std::int64_t book, std::int64_t chapter) {
    if (!vault_ || !vault_->vaultURL()) return;
    // A position at a book's head (chapter part 0) studies its first chapter, never "Genesis 0".
    chapter = std::max<std::int64_t>(chapter, 1);
    const QString passage = chapterLabel(book, chapter);
    const QString title = VaultKit::NoteScaffold::passageStudyTitle(passage);
    const QString studies = QStringLiteral("Studies");

    // An existing study of the passage is reopened, never overwritten or duplicated.
    std::optional<QString> path = vault_->existingNotePath(studies, title);
    if (!path) {
        const QString started = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        path = vault_->createNote(studies, title, VaultKit::NoteScaffold::passageStudyNote(passage, started));
        if (!path) return;
    }

    // Beside the text: the first pane that is not the active one; on a single-pane desk, the active one.
    std::optional<QUuid> target;
    const std::optional<Pane> active = activePane();
    for (const Pane& pane : layout_.panes()) {
        if (active && pane.id == active->id) continue;
        target = pane.id;
        break;
    }
    openNote(*path, target);
}

double LayoutController::bodySize() {
    return ReadingPreferences::storedBodySize(platform::Settings::standard());
}

void LayoutController::adjustBodySize(double delta) {
    // A stored size outside the range (written elsewhere) is brought back by this adjustment.
    const double clamped = ReadingPreferences::steppedBodySize(bodySize(), delta);
    platform::Settings::standard().setValue(ReadingPreferences::bodySizeKey, clamped);
    emit bodySizeChanged(clamped);
}

QList<NoteHitLite> LayoutController::searchNotes(const QString& query) const {
    return searchVaultNotes(query, vault_ ? vault_->index() : nullptr);
}

}  // namespace desk
