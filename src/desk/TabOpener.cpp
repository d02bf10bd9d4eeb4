/*
 * Opens content in the desk's panes, reusing a suitable tab where there is one, and keeps note
 * tabs in step with their files. The open calls differ only in which tab they accept, how they
 * change it and how they make a new one; openInPane does the shared work on a copy of the pane,
 * writes it back and makes that pane active. Steps that follow an opening, such as navigating to a
 * verse, depend on that activation. The remaining methods choose a pane, or find, retarget and
 * close note tabs across the whole layout. Layout changes go through the desk, which holds the
 * state.
 */
#include "desk/TabOpener.h"

#include "desk/SharedNote.h"

#include "VaultKit/NoteScaffold.h"
#include "desk/CommentaryTabState.h"
#include "desk/DeskNavigator.h"
#include "desk/DictionaryTabState.h"
#include "desk/LayoutController.h"
#include "desk/LibraryTabState.h"
#include "desk/ResearchTabState.h"
#include "desk/TabStateEdit.h"
#include "desk/TopicsTabState.h"

#include <QDate>
#include <algorithm>

namespace desk {

using layout_model::Pane;
using layout_model::SplitEdge;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

bool isKind(const TabDescriptor& tab, TabKind kind) { return tab.kind == kind; }

}  // namespace

// Returns the id of the pane that was used, or nothing when no pane could be found, in which case
// the layout is left as it was. The first tab accepted by `reuses` is passed to `update` and
// selected; otherwise the tab from `make` is appended and selected. Exactly one of those two
// callbacks runs.
std::optional<QUuid> TabOpener::openInPane(std::optional<QUuid> paneID,
                                           const std::function<bool(const TabDescriptor&)>& reuses,
                                           const std::function<void(TabDescriptor&)>& update,
                                           const std::function<TabDescriptor()>& make) {
    // The active pane stands in only for an absent id. An id that is given but no longer in the
    // layout ends the call below instead of falling back.
    if (!paneID) {
        if (const std::optional<Pane> active = desk_.activePane()) paneID = active->id;
    }
    if (!paneID) return std::nullopt;
    std::optional<Pane> pane = desk_.layout().pane(*paneID);
    if (!pane) return std::nullopt;

    const auto reused = std::find_if(pane->tabs.begin(), pane->tabs.end(), reuses);
    if (reused != pane->tabs.end()) {
        // This changes the tab inside the copied pane; the desk sees it only after writeBack.
        update(*reused);
        pane->activeTab = reused - pane->tabs.begin();
    } else {
        pane->tabs.append(make());
        pane->activeTab = pane->tabs.size() - 1;
    }
    desk_.writeBack(*pane);
    desk_.setActivePaneID(pane->id);
    return pane->id;
}

void TabOpener::openNote(const QString& relPath, std::optional<QUuid> paneID) {
    // Set first: the append-to-note actions target this note even when no pane could show it.
    desk_.setLastNoteRelPath(relPath);
    // Notes are matched by path as well as kind, so different notes get separate tabs while the
    // same note is not opened twice in a pane. A reused tab needs no update, only selection.
    openInPane(
        paneID,
        [&](const TabDescriptor& tab) { return tab.kind == TabKind::note && tab.resourceID == relPath; },
        [](TabDescriptor&) {}, [&] { return TabDescriptor::make(TabKind::note, relPath); });
    // However it was asked for (a new note, quick open, a link, a request from outside), the reader
    // types into the note next.
    SharedNotes::shared().requestFocus(relPath);
}

void TabOpener::openCommentaryCompare(std::int64_t verseID, const std::optional<QStringList>& sourceIDs,
                                      std::optional<QUuid> paneID) {
    // The comparison never follows the reader: it stays on the verse it was opened for.
    const auto compare = [&](const QMap<QString, QString>& stored) {
        // The same edit serves both cases: it starts from the stored state of a reused tab or from
        // an empty map for a new one.
        return TabStateEdit::edited<CommentaryTabState>(stored, [&](CommentaryTabState& state) {
            state.compares = true;
            state.compareVerse = QString::number(verseID);
            state.following = false;
            // With no list, or an empty one, the sources already in the state are left alone. A
            // list of a and b is stored as "a,b".
            if (sourceIDs && !sourceIDs->isEmpty()) state.compareSources = sourceIDs->join(u',');
        });
    };
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::commentary); },
        [&](TabDescriptor& tab) { tab.state = compare(tab.state); },
        [&] {
            return TabDescriptor::make(TabKind::commentary, QStringLiteral("commentary"),
                                       QString::number(verseID), compare({}));
        });
}

void TabOpener::openPersonOrPlace(std::optional<std::int64_t> personID, std::optional<std::int64_t> placeID,
                                  std::optional<QUuid> paneID) {
    // The prefix keeps the two kinds of id apart: "person:12" and "place:12" are different
    // positions. A person wins if both ids are given. With neither, the position is empty, and a
    // reused tab loses the one it had.
    std::optional<QString> position;
    if (personID)
        position = QStringLiteral("person:") + QString::number(*personID);
    else if (placeID)
        position = QStringLiteral("place:") + QString::number(*placeID);
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::people); },
        [&](TabDescriptor& tab) { tab.position = position; },
        [&] { return TabDescriptor::make(TabKind::people, QStringLiteral("apparatus"), position); });
}

void TabOpener::openDictionaryEntry(const QString& entryID, const std::optional<QString>& sourceID,
                                    std::optional<QUuid> paneID) {
    const auto choose = [&](const QMap<QString, QString>& stored) {
        return TabStateEdit::edited<DictionaryTabState>(stored, [&](DictionaryTabState& state) {
            // Without a source the dictionary already chosen in a reused tab stays, and only the
            // entry changes.
            if (sourceID) state.dict = *sourceID;
        });
    };
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::dictionary); },
        [&](TabDescriptor& tab) {
            tab.position = entryID;
            tab.state = choose(tab.state);
        },
        [&] {
            return TabDescriptor::make(TabKind::dictionary, QStringLiteral("dictionaries"), entryID,
                                       choose({}));
        });
}

void TabOpener::openTopic(const QString& topicID, std::optional<QUuid> paneID) {
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::topics); },
        [&](TabDescriptor& tab) {
            tab.position = topicID;
            // The requested topic travels in the position, so the topic held in a reused tab's
            // state is cleared; a new tab starts with no state at all.
            tab.state = TabStateEdit::edited<TopicsTabState>(
                tab.state, [](TopicsTabState& state) { state.topic.reset(); });
        },
        [&] { return TabDescriptor::make(TabKind::topics, QStringLiteral("topics"), topicID); });
}

void TabOpener::openSearch(const QString& query, std::optional<QUuid> paneID) {
    // The query lives in the state rather than the position, so a new search tab is made without a
    // position.
    const auto ask = [&](const QMap<QString, QString>& stored) {
        return TabStateEdit::edited<ResearchTabState>(stored,
                                                      [&](ResearchTabState& state) { state.query = query; });
    };
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::search); },
        [&](TabDescriptor& tab) { tab.state = ask(tab.state); },
        [&] {
            return TabDescriptor::make(TabKind::search, QStringLiteral("search"), std::nullopt, ask({}));
        });
}

void TabOpener::openLibrarySection(const QString& workID, std::int64_t section, std::optional<QUuid> paneID) {
    const auto open = [&](const QMap<QString, QString>& stored) {
        return TabStateEdit::edited<LibraryTabState>(stored, [&](LibraryTabState& state) {
            // Work and section are set in one edit, so a reused tab cannot pair the new section
            // number with the work it showed before.
            state.work = workID;
            state.section = section;
        });
    };
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::library); },
        [&](TabDescriptor& tab) { tab.state = open(tab.state); },
        [&] {
            return TabDescriptor::make(TabKind::library, QStringLiteral("library"), std::nullopt, open({}));
        });
}

void TabOpener::openWorkbench(const QString& strongs, std::optional<QUuid> paneID) {
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::workbench); },
        [&](TabDescriptor& tab) { tab.position = strongs; },
        [&] { return TabDescriptor::make(TabKind::workbench, QStringLiteral("strongs"), strongs); });
}

void TabOpener::openCommentarySource(const QString& sourceID, std::int64_t verseID,
                                     std::optional<QUuid> paneID) {
    const auto choose = [&](const QMap<QString, QString>& stored) {
        return TabStateEdit::edited<CommentaryTabState>(
            stored, [&](CommentaryTabState& state) { state.source = sourceID; });
    };
    // Neither branch puts verseID into the tab: a reused tab keeps its position and a new one
    // starts at the desk's current position. The navigation below brings in the verse, and is
    // skipped when no pane was found.
    const auto opened = openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::commentary); },
        [&](TabDescriptor& tab) { tab.state = choose(tab.state); },
        [&] {
            return TabDescriptor::make(TabKind::commentary, QStringLiteral("commentary"),
                                       desk_.currentPosition(), choose({}));
        });
    // The pane is active now, so the navigation re-points the tab just opened.
    if (opened) desk_.navigator().navigateToVerseID(verseID);
}

// Finds a pane other than the source to show something beside it. The order of choice is the first
// recently used pane that still exists, then the first other pane in the layout, then a new split
// after the source. `forceNew` goes straight to the split. The pane is not made active here.
QUuid TabOpener::companionPane(const QUuid& sourcePaneID, bool forceNew) {
    if (!forceNew) {
        for (const QUuid& id : std::as_const(desk_.recentPaneIDs())) {
            // Ids of closed panes linger in the list until pushed out.
            if (id != sourcePaneID && desk_.layout().pane(id)) return id;
        }
        for (const Pane& pane : desk_.layout().panes())
            if (pane.id != sourcePaneID) return pane.id;
    }
    // The new pane is given a scripture tab at the current position, so it does not start out
    // empty.
    const Pane companion(QUuid::createUuid(), {TabDescriptor::make(TabKind::scripture, QStringLiteral("kjv"),
                                                                   desk_.currentPosition())});
    layout_model::Layout updated = desk_.layout();
    updated.splitPane(sourcePaneID, SplitEdge::trailing, companion);
    desk_.setLayout(std::move(updated));
    return companion.id;
}

// The first pane in layout order with a people tab, or the source pane when there is none. Passing
// the result to openPersonOrPlace therefore reuses that tab, or adds one beside the source's own
// tabs.
QUuid TabOpener::peoplePane(const QUuid& sourcePaneID) const {
    for (const Pane& pane : desk_.layout().panes())
        if (std::any_of(pane.tabs.cbegin(), pane.tabs.cend(),
                        [](const TabDescriptor& tab) { return isKind(tab, TabKind::people); }))
            return pane.id;
    return sourcePaneID;
}

// Paths are compared as exact strings, case included, so callers must pass the same relative form
// the tabs were opened with.
bool TabOpener::isNoteOpen(const QString& relPath) const {
    for (const Pane& pane : desk_.layout().panes()) {
        for (const TabDescriptor& tab : pane.tabs)
            if (tab.kind == TabKind::note && tab.resourceID == relPath) return true;
    }
    return false;
}

void TabOpener::retargetNoteTabs(const QString& oldPath, const QString& newPath) {
    // Panes are copied because their tabs are edited; only those that held the old path are
    // written back.
    for (Pane pane : desk_.layout().panes()) {
        bool changed = false;
        for (TabDescriptor& tab : pane.tabs) {
            if (tab.kind != TabKind::note || tab.resourceID != oldPath) continue;
            tab.resourceID = newPath;
            changed = true;
        }
        if (changed) desk_.writeBack(pane);
    }
    // Done even when no tab showed the note, since the append-to-note actions would otherwise keep
    // aiming at the old path.
    if (desk_.lastNoteRelPath() == oldPath) desk_.setLastNoteRelPath(newPath);
}

void TabOpener::closeNoteTabs(const QString& relPath) {
    // The ids are gathered before anything is closed, because closing a tab changes the layout
    // being walked. The note may be open in several panes, and each of its tabs is closed.
    QList<QUuid> doomed;
    for (const Pane& pane : desk_.layout().panes()) {
        for (const TabDescriptor& tab : pane.tabs)
            if (tab.kind == TabKind::note && tab.resourceID == relPath) doomed.append(tab.id);
    }
    for (const QUuid& id : doomed) desk_.closeTab(id);
}

void TabOpener::newStudyNote(std::int64_t book, std::int64_t chapter) {
    VaultModel* vault = desk_.vault();
    // Without an opened vault there is nowhere to keep the note, so the request ends quietly.
    if (!vault || !vault->vaultURL()) return;
    // A position at a book's head (chapter part 0) studies its first chapter, never "Genesis 0".
    chapter = std::max<std::int64_t>(chapter, 1);
    // Label and title are built after the chapter has been raised to 1, so a request for chapter 0
    // finds the same note as one for chapter 1.
    const QString passage = desk_.navigator().chapterLabel(book, chapter);
    const QString title = VaultKit::NoteScaffold::passageStudyTitle(passage);
    const QString studies = QStringLiteral("Studies");

    // An existing study of the passage is reopened, never overwritten or duplicated.
    std::optional<QString> path = vault->existingNotePath(studies, title);
    if (!path) {
        const QString started = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        path = vault->createNote(studies, title, VaultKit::NoteScaffold::passageStudyNote(passage, started));
        // If the note could not be created, no tab is opened and the last-note path stays
        // unchanged.
        if (!path) return;
    }

    // Beside the text: the first pane that is not the active one; on a single-pane desk, the active one.
    std::optional<QUuid> target;
    const std::optional<Pane> active = desk_.activePane();
    for (const Pane& pane : desk_.layout().panes()) {
        if (active && pane.id == active->id) continue;
        target = pane.id;
        break;
    }
    // An empty target is what selects the active pane on a single-pane desk, through the fallback
    // in openInPane.
    openNote(*path, target);
}

}  // namespace desk
