#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace DodozadAre {

// What the reading view may do with the reader's notes: which verses show a note dot, the notes of
// a verse, and the note entries of the context menu. Built by the scripture tab; the reading view
// calls the callbacks on the main thread with the verse number (within the chapter) the reader
// acted on. An empty std::function is an absent callback.
struct ReadingNoteActions {
    // One note about a verse, as the note dot's menu lists it.
    struct NoteLink {
        QString title;
        std::function<void()> open;
    };

    QSet<std::int64_t> dotVerses;                                // verses with at least one note
    std::function<QList<NoteLink>(std::int64_t)> notesForVerse;  // in display order
    std::function<QString(std::int64_t)> captureTitle;           // title of the "new note" entry
    std::function<void(std::int64_t, const QString&)> capture;   // selection, or "" when none
    std::optional<QString> appendTargetTitle;                    // the note open for editing
    std::function<void(std::int64_t, const QString&)> append;
    std::function<void(std::int64_t, const QString&)> captureToday;  // optional

    // The notes of a verse; empty when there are none or no callback.
    QList<NoteLink> notes(std::int64_t verse) const;
    // The title of the capture entry (always offered); empty without a callback.
    QString captureEntryTitle(std::int64_t verse) const;
    // "Append to “<title>”", offered only with a target title and a selection that is not empty.
    std::optional<QString> appendEntryTitle(const QString& selection) const;
    // "Capture to Today’s Note", offered only when captureToday is present.
    std::optional<QString> captureTodayEntryTitle() const;
    // Dot verses in ascending order.
    QList<std::int64_t> sortedDotVerses() const;
};

}  // namespace DodozadAre
