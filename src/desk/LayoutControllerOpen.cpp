// Opening resources in panes: every click on a note, hit, person, entry, topic, commentator or
// Strong's number ends here. The shared rule: a resource goes into the first tab of its kind that the
// target pane already has, and only a pane without one gets a new tab (notes: one tab per note).
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"

#include <algorithm>

namespace desk {

using layout_model::Pane;
using layout_model::SplitEdge;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

bool isKind(const TabDescriptor& tab, TabKind kind) { return tab.kind == kind; }

}  // namespace

// Common path of the open operations. The first tab in tab order that reuses accepts is changed by
// update; otherwise make supplies a new one at the end. Either way the tab comes to the front and
// its pane becomes active. The result is the pane's id, or none, with nothing changed, when there
// is no active pane to fall back on or the given id names no pane.
std::optional<QUuid> LayoutController::openInPane(std::optional<QUuid> paneID,
                                                  const std::function<bool(const TabDescriptor&)>& reuses,
                                                  const std::function<void(TabDescriptor&)>& update,
                                                  const std::function<TabDescriptor()>& make) {
    if (!paneID) {
        if (const std::optional<Pane> active = activePane()) paneID = active->id;
    }
    if (!paneID) return std::nullopt;
    std::optional<Pane> pane = layout_.pane(*paneID);
    if (!pane) return std::nullopt;

    const auto reused = std::find_if(pane->tabs.begin(), pane->tabs.end(), reuses);
    if (reused != pane->tabs.end()) {
        // This edits the local copy of the pane; the change reaches the layout only through
        // writeBack below.
        update(*reused);
        // The iterator's distance from the start is the tab's index, which is what activeTab
        // holds.
        pane->activeTab = reused - pane->tabs.begin();
    } else {
        pane->tabs.append(make());
        pane->activeTab = pane->tabs.size() - 1;
    }
    writeBack(*pane);
    setActivePaneID(pane->id);
    return pane->id;
}

// Turns an identifier into a move of the reader. False means the identifier gave no target and
// nothing moved; otherwise the reference is first clamped to the canon, and the move is recorded
// in the history.
bool LayoutController::navigateToVerseID(std::int64_t verseID) {
    const std::optional<corpus::VerseRef> ref = corpus::VerseRef::target(verseID);
    if (!ref) return false;
    const corpus::VerseRef to = ref->clamped(reader_.canon());
    navigate(to.book, to.chapter, to.verse, true);
    return true;
}

void LayoutController::openNote(const QString& relPath, std::optional<QUuid> paneID) {
    // Set first: the append-to-note actions target this note even when no pane could show it.
    setLastNoteRelPath(relPath);
    // The path is part of the match, so another note's tab is not taken over and each note gets
    // its own. A tab that matches already shows the right note, which is why its update is empty.
    // Only the target pane is searched, so the same note can also be open in another pane.
    openInPane(
        paneID,
        [&](const TabDescriptor& tab) { return tab.kind == TabKind::note && tab.resourceID == relPath; },
        [](TabDescriptor&) {}, [&] { return TabDescriptor::make(TabKind::note, relPath); });
}

void LayoutController::openCommentaryCompare(std::int64_t verseID,
                                             const std::optional<QStringList>& sourceIDs,
                                             std::optional<QUuid> paneID) {
    // Used for both a reused and a new tab, so that they end up with the same entries. The other
    // entries of a reused tab are left alone.
    const auto writeCompare = [&](QMap<QString, QString>& state) {
        state.insert(QStringLiteral("compare"), QStringLiteral("1"));
        state.insert(QStringLiteral("compareVerse"), QString::number(verseID));
        state.insert(QStringLiteral("follow"), QStringLiteral("0"));
        // Sources "a" and "b" are stored as "a,b". With no list or an empty one the key is not
        // written, so a reused tab keeps the sources it had.
        if (sourceIDs && !sourceIDs->isEmpty())
            state.insert(QStringLiteral("compareSources"), sourceIDs->join(u','));
    };
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::commentary); },
        [&](TabDescriptor& tab) { writeCompare(tab.state); },
        [&] {
            QMap<QString, QString> state;
            writeCompare(state);
            // Only a new tab takes the verse as its position; a reused one keeps its own and finds
            // the verse under "compareVerse".
            return TabDescriptor::make(TabKind::commentary, QStringLiteral("commentary"),
                                       QString::number(verseID), state);
        });
}

void LayoutController::openPersonOrPlace(std::optional<std::int64_t> personID,
                                         std::optional<std::int64_t> placeID, std::optional<QUuid> paneID) {
    // The prefix tells the two kinds of id apart in one field: person 12 becomes "person:12" and
    // place 12 "place:12". A person wins when both are given. With neither the position is none,
    // which also clears that of a reused tab.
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

// The entry goes into the position and the dictionary into the state, under the key that
// DictionaryTabState decodes. Without a source a reused tab keeps the dictionary chosen earlier,
// and a new tab has no choice stored.
void LayoutController::openDictionaryEntry(const QString& entryID, const std::optional<QString>& sourceID,
                                           std::optional<QUuid> paneID) {
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::dictionary); },
        [&](TabDescriptor& tab) {
            tab.position = entryID;
            if (sourceID) tab.state.insert(QStringLiteral("dict"), *sourceID);
        },
        [&] {
            QMap<QString, QString> state;
            if (sourceID) state.insert(QStringLiteral("dict"), *sourceID);
            return TabDescriptor::make(TabKind::dictionary, QStringLiteral("dictionaries"), entryID, state);
        });
}

// The topic is the tab's position, so opening another one overwrites the topic shown in a reused
// tab and leaves its state as it was.
void LayoutController::openTopic(const QString& topicID, std::optional<QUuid> paneID) {
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::topics); },
        [&](TabDescriptor& tab) { tab.position = topicID; },
        [&] { return TabDescriptor::make(TabKind::topics, QStringLiteral("topics"), topicID); });
}

// The query lives in the state and not in the position, so a new search tab has no position. In a
// reused tab only "q" is overwritten.
void LayoutController::openSearch(const QString& query, std::optional<QUuid> paneID) {
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::search); },
        [&](TabDescriptor& tab) { tab.state.insert(QStringLiteral("q"), query); },
        [&] {
            return TabDescriptor::make(TabKind::search, QStringLiteral("search"), std::nullopt,
                                       {{QStringLiteral("q"), query}});
        });
}

void LayoutController::openLibrarySection(const QString& workID, std::int64_t section,
                                          std::optional<QUuid> paneID) {
    // Both entries are written together because a section number has meaning only within its work;
    // changing one alone would pair it with the wrong text.
    const auto writeSection = [&](QMap<QString, QString>& state) {
        state.insert(QStringLiteral("work"), workID);
        state.insert(QStringLiteral("section"), QString::number(section));
    };
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::library); },
        [&](TabDescriptor& tab) { writeSection(tab.state); },
        [&] {
            QMap<QString, QString> state;
            writeSection(state);
            return TabDescriptor::make(TabKind::library, QStringLiteral("library"), std::nullopt, state);
        });
}

// The number is stored as the text it was given in, without parsing, and replaces the position of
// a reused workbench tab.
void LayoutController::openWorkbench(const QString& strongs, std::optional<QUuid> paneID) {
    openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::workbench); },
        [&](TabDescriptor& tab) { tab.position = strongs; },
        [&] { return TabDescriptor::make(TabKind::workbench, QStringLiteral("strongs"), strongs); });
}

void LayoutController::openCommentarySource(const QString& sourceID, std::int64_t verseID,
                                            std::optional<QUuid> paneID) {
    // A reused tab gets only its source here; its position is left to the navigation below. If no
    // pane could take the tab, the reader does not move either. If the verse gives no target, the
    // source is still switched.
    const auto opened = openInPane(
        paneID, [](const TabDescriptor& tab) { return isKind(tab, TabKind::commentary); },
        [&](TabDescriptor& tab) { tab.state.insert(QStringLiteral("source"), sourceID); },
        [&] {
            return TabDescriptor::make(TabKind::commentary, QStringLiteral("commentary"), currentPosition(),
                                       {{QStringLiteral("source"), sourceID}});
        });
    // The pane is active now, so the navigation re-points the tab just opened.
    if (opened) navigateToVerseID(verseID);
}

// Brings a scripture tab of the pane to the front, adding one if the pane has none, and then moves
// the reader to the verse. A pane id that names no pane ends the call before anything changes.
void LayoutController::focusVerse(std::int64_t verseID, std::optional<QUuid> paneID) {
    if (!paneID) {
        if (const std::optional<Pane> active = activePane()) paneID = active->id;
    }
    if (!paneID) return;
    std::optional<Pane> pane = layout_.pane(*paneID);
    if (!pane) return;

    // The first scripture tab in tab order is taken, even when a later one is the tab in front.
    const auto scripture = std::find_if(pane->tabs.cbegin(), pane->tabs.cend(), [](const TabDescriptor& tab) {
        return isKind(tab, TabKind::scripture);
    });
    if (scripture != pane->tabs.cend()) {
        pane->activeTab = scripture - pane->tabs.cbegin();
        writeBack(*pane);
        setActivePaneID(pane->id);
    } else {
        // Adds the tab at the reader's chapter, shows it, writes the pane back and activates it.
        addTab(TabKind::scripture, pane->id);
    }

    // Done before the navigation so that the reader already stands at the chapter of the tab now
    // in front, and stays there if the verse gives no target.
    syncReaderToActiveTab();
    // The navigation asks the tab to show its verse again, also when nothing else changed; without
    // one the tab shown is still asked.
    if (navigateToVerseID(verseID)) return;
    // Read again because the local copy is out of date when addTab appended the scripture tab:
    // that tab exists only in the layout.
    pane = layout_.pane(*paneID);
    if (!pane) return;
    for (const TabDescriptor& tab : pane->tabs) {
        if (!isKind(tab, TabKind::scripture)) continue;
        emit focusRequested(tab.id);
        break;
    }
}

// Finds a pane to show something beside the source pane: the most recently used other pane that
// still exists, then the first other pane in tree order, and only then a new one. With A, X, B as
// recent ids, A as the source and X closed, the answer is B. forceNew goes straight to the split.
QUuid LayoutController::companionPane(const QUuid& sourcePaneID, bool forceNew) {
    if (!forceNew) {
        for (const QUuid& id : std::as_const(recentPaneIDs_)) {
            // Ids of closed panes linger in the list until pushed out.
            if (id != sourcePaneID && layout_.pane(id)) return id;
        }
        for (const Pane& pane : layout_.panes())
            if (pane.id != sourcePaneID) return pane.id;
    }
    // The new pane starts with a scripture tab at the reader's chapter. Its id is made here, so it
    // can be returned after the split without searching the tree.
    const Pane companion(QUuid::createUuid(),
                         {TabDescriptor::make(TabKind::scripture, QStringLiteral("kjv"), currentPosition())});
    layout_model::Layout updated = layout_;
    updated.splitPane(sourcePaneID, SplitEdge::trailing, companion);
    setLayout(std::move(updated));
    // The companion is not made active here; a caller that wants it active must do so with the
    // returned id.
    return companion.id;
}

// Tabs behind the front one count too, in every pane.
bool LayoutController::isNoteOpen(const QString& relPath) const {
    for (const Pane& pane : layout_.panes()) {
        for (const TabDescriptor& tab : pane.tabs)
            if (tab.kind == TabKind::note && tab.resourceID == relPath) return true;
    }
    return false;
}

// Keeps open tabs on a note whose path changed. Each pane is edited as a copy and written back by
// its id only if one of its tabs matched, so panes without the note cause no save and no signal.
void LayoutController::retargetNoteTabs(const QString& oldPath, const QString& newPath) {
    for (Pane pane : layout_.panes()) {
        bool changed = false;
        for (TabDescriptor& tab : pane.tabs) {
            if (tab.kind != TabKind::note || tab.resourceID != oldPath) continue;
            tab.resourceID = newPath;
            changed = true;
        }
        if (changed) writeBack(pane);
    }
    // The last note follows the new path as well, even when no tab shows it. An unset value equals
    // no path and stays unset.
    if (lastNoteRelPath_ == oldPath) setLastNoteRelPath(newPath);
}

void LayoutController::closeNoteTabs(const QString& relPath) {
    // The ids are collected before anything closes, because closeTab assigns a new layout and can
    // remove a whole pane, which must not happen while the panes are being walked.
    // lastNoteRelPath_ is left as it is.
    QList<QUuid> doomed;
    for (const Pane& pane : layout_.panes()) {
        for (const TabDescriptor& tab : pane.tabs)
            if (tab.kind == TabKind::note && tab.resourceID == relPath) doomed.append(tab.id);
    }
    for (const QUuid& id : doomed) closeTab(id);
}

}  // namespace desk
