/*
 * Builds the note callbacks for one chapter around two captured things: a shared read-only map of
 * the chapter's notes and a weak pointer to the controller. Lookups such as a verse's notes or the
 * capture title are answered at once from the map. Opening, capturing and appending go through
 * later(), which posts the work to the event loop and hands it a live controller. The map is not
 * refreshed by these writes, so a new one comes only from another make().
 */
#include "app/scripture/ScriptureNoteActions.h"

#include "VaultKit/VaultModel.h"
#include "app/scripture/ScripturePopoverPresenter.h"
#include "desk/LayoutController.h"
#include "desk/NoteActions.h"
#include "desk/ReaderModel.h"
#include "desk/SharedNote.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace app {
namespace {

void later(const QPointer<desk::LayoutController>& controller,
           std::function<void(desk::LayoutController&)> then) {
    // Tests the pointer only at the moment of the gesture; the presenter's later() keeps its own
    // weak pointer for the wait until the work runs.
    if (controller) ScripturePopoverPresenter::later(*controller, std::move(then));
}

}  // namespace

std::optional<DodozadAre::ReadingNoteActions> ScriptureNoteActions::make(desk::LayoutController& controller,
                                                                         std::int64_t book,
                                                                         std::int64_t chapter) {
    auto built = desk::NoteActions::build(controller.vault(), controller.reader().canon(),
                                          controller.lastNoteRelPath(), book, chapter);
    if (!built) return std::nullopt;
    // One chapter's map, shared by every callback of this drawing.
    const auto notes = std::make_shared<const desk::NoteActions>(std::move(*built));
    QPointer<desk::LayoutController> weak(&controller);

    DodozadAre::ReadingNoteActions actions;
    actions.dotVerses = notes->dotVerses();
    actions.notesForVerse = [notes, weak](std::int64_t verse) {
        QList<DodozadAre::ReadingNoteActions::NoteLink> links;
        for (const desk::NoteActions::Note& note : notes->notes(verse))
            links.append(
                {note.title, [weak, path = note.relPath] {
                     // The path is copied into the link, so the link does not depend on the map or
                     // on the note the loop visited.
                     later(weak, [path](desk::LayoutController& c) { desk::NoteActions::openNote(c, path); });
                 }});
        return links;
    };
    actions.captureTitle = [notes](std::int64_t verse) { return notes->captureTitle(verse); };
    actions.capture = [notes, weak](std::int64_t verse, const QString& text) {
        // The inner closure holds the map as well, because the actions that asked may be destroyed
        // before this runs.
        later(weak, [notes, verse, text](desk::LayoutController& c) {
            // The reader writes the new note next.
            if (const auto path = notes->capture(c, verse, text))
                desk::SharedNotes::shared().requestFocus(*path);
        });
    };
    actions.appendTargetTitle = notes->appendTargetTitle();
    actions.append = [notes, weak](std::int64_t verse, const QString& text) {
        later(weak, [notes, verse, text](desk::LayoutController& c) {
            notes->append(c.shownNotes(), c.vault(), verse, text);
        });
    };
    actions.captureToday = [notes, weak](std::int64_t verse, const QString& text) {
        later(weak, [notes, verse, text](desk::LayoutController& c) {
            notes->captureToday(c.vault(), verse, text);
            // Where today's note is open in a tab, the reader goes on writing there.
            VaultKit::VaultModel* vault = c.vault();
            // Without a vault, or when no path comes back, the step ends here. A note that is not
            // open in a tab is not brought up either.
            const auto today = vault ? vault->openTodaysNote() : std::nullopt;
            if (today && c.opener().isNoteOpen(*today)) {
                desk::SharedNotes::shared().requestFocus(*today);
                desk::NoteActions::openNote(c, *today);
            }
        });
    };
    return actions;
}

}  // namespace app
