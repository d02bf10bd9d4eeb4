#pragma once
#include "layout_model/TabDescriptor.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

namespace desk {

class LayoutController;

// Opening resources in panes: every click on a note, hit, person, entry, topic, commentator or
// Strong's number ends here, and note tabs are kept in step with the vault. The shared rule: a
// resource goes into the first tab of its kind that the target pane already has, and only a pane
// without one gets a new tab (notes: one tab per note). Each open shows that tab and makes the pane
// active. Without a pane id the active pane is the target; an id that names no pane makes the call
// do nothing.
class TabOpener {
public:
    explicit TabOpener(LayoutController& desk) : desk_(desk) {}

    void openNote(const QString& relPath, std::optional<QUuid> paneID = std::nullopt);
    // No ids or an empty list keep the tab's chosen commentators.
    void openCommentaryCompare(std::int64_t verseID, const std::optional<QStringList>& sourceIDs,
                               std::optional<QUuid> paneID = std::nullopt);
    // The person when given, else the place; neither clears the people tab's position.
    void openPersonOrPlace(std::optional<std::int64_t> personID, std::optional<std::int64_t> placeID,
                           std::optional<QUuid> paneID = std::nullopt);
    void openDictionaryEntry(const QString& entryID, const std::optional<QString>& sourceID,
                             std::optional<QUuid> paneID = std::nullopt);
    void openTopic(const QString& topicID, std::optional<QUuid> paneID = std::nullopt);
    void openSearch(const QString& query, std::optional<QUuid> paneID = std::nullopt);
    void openLibrarySection(const QString& workID, std::int64_t section,
                            std::optional<QUuid> paneID = std::nullopt);
    void openWorkbench(const QString& strongs, std::optional<QUuid> paneID = std::nullopt);
    // Also moves the reader to the verse (recorded in the history) when it names a real chapter.
    void openCommentarySource(const QString& sourceID, std::int64_t verseID,
                              std::optional<QUuid> paneID = std::nullopt);
    // Finds or creates the chapter's study note in the notes folder's "Studies" and opens it in the
    // first pane that is not the active one (in the active pane on a single-pane desk).
    void newStudyNote(std::int64_t book, std::int64_t chapter);

    // The pane in which something opened from `sourcePaneID` is shown: the most recently active
    // other pane that still exists, else the first other pane in tree order; with `forceNew`, or
    // when there is no other pane, a new scripture pane split off at the source's trailing edge.
    // Never changes the active pane.
    QUuid companionPane(const QUuid& sourcePaneID, bool forceNew);
    // The pane where a person or place chosen in a view of the source pane is shown: the first pane
    // in tree order holding a people tab, else the source pane itself (a tab beside the view, never
    // a new split). Never changes the active pane.
    QUuid peoplePane(const QUuid& sourcePaneID) const;
    bool isNoteOpen(const QString& relPath) const;
    // After a note was renamed or moved: its tabs and `lastNoteRelPath` follow it.
    void retargetNoteTabs(const QString& oldPath, const QString& newPath);
    // After a note was deleted: every tab showing it is closed.
    void closeNoteTabs(const QString& relPath);

private:
    // The shared steps of the opens: the target pane (the given one or the active one), the first
    // tab that `reuses` re-pointed by `update`, else `make`'s tab appended; the tab shown, the pane
    // written back and made active. Returns the pane's id, none when no pane was found.
    std::optional<QUuid> openInPane(std::optional<QUuid> paneID,
                                    const std::function<bool(const layout_model::TabDescriptor&)>& reuses,
                                    const std::function<void(layout_model::TabDescriptor&)>& update,
                                    const std::function<layout_model::TabDescriptor()>& make);

    LayoutController& desk_;
};

}  // namespace desk
