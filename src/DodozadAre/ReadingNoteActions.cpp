/*
 * Turns the optional note callbacks into plain answers, so that callers such as the margin's note
 * dots need not test for an absent one.
 */
#include "DodozadAre/ReadingNoteActions.h"

#include <algorithm>

namespace DodozadAre {

QList<ReadingNoteActions::NoteLink> ReadingNoteActions::notes(std::int64_t verse) const {
    return notesForVerse ? notesForVerse(verse) : QList<NoteLink>{};
}

QString ReadingNoteActions::captureEntryTitle(std::int64_t verse) const {
    return captureTitle ? captureTitle(verse) : QString();
}

// An empty selection hides the entry even with a target open, since there would be nothing to
// append.
std::optional<QString> ReadingNoteActions::appendEntryTitle(const QString& selection) const {
    if (!appendTargetTitle || selection.isEmpty()) return std::nullopt;
    return QStringLiteral("Append to \u201C") + *appendTargetTitle + QStringLiteral("\u201D");
}

std::optional<QString> ReadingNoteActions::captureTodayEntryTitle() const {
    if (!captureToday) return std::nullopt;
    return QStringLiteral("Capture to Today\u2019s Note");
}

// QSet iterates in no fixed order, hence the sort.
QList<std::int64_t> ReadingNoteActions::sortedDotVerses() const {
    QList<std::int64_t> verses(dotVerses.begin(), dotVerses.end());
    std::sort(verses.begin(), verses.end());
    return verses;
}

}  // namespace DodozadAre
