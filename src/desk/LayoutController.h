#pragma once
#include "VaultKit/VaultModel.h"
#include "corpus/GeoStore.h"
#include "desk/DeskPersistence.h"
#include "desk/NoteHitLite.h"
#include "desk/ReadingHistory.h"
#include "desk/ShownNotes.h"
#include "desk/StudyThreads.h"
#include "layout_model/Layout.h"
#include "layout_model/SplitEdge.h"
#include "layout_model/TabKind.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

namespace desk {

class ReaderModel;
class StoreRegistry;
// The notes-vault model; the controller holds it for the note operations (it may be absent).
using VaultKit::VaultModel;

// The one owner of the desk: the layout tree, the active pane and the recently active ones, the
// reading history, the followed topical thread and the traced journey. Views read its published
// fields (each assignment emits the field's signal afterwards) and call its operations; everything
// runs on the main thread and no operation reports an error — unknown ids make it do nothing.
//
// Persistence: every assignment of `layout` after construction schedules a debounced write of
// "layout.json" (one write, one interval after the last change, of the layout as it then was). A
// pending write is flushed when the application quits. Under "-uitest" that file is never written.
//
// It is a façade over parts with one responsibility each: DeskPersistence (the launch and study-desk
// files, the debounced save), ReadingHistory (the back and forward rules), StudyThreads (followed
// threads and traced journeys), TabKindPolicy (what each tab kind opens and follows) and the canon
// for chapter steps and labels. Its own operations are split over several files by area:
// LayoutController.cpp (state, active pane, the desks), LayoutControllerTabs.cpp,
// LayoutControllerNavigation.cpp, LayoutControllerOpen.cpp (opening resources in panes),
// LayoutControllerThreads.cpp and LayoutControllerUtilities.cpp (study notes, notes search, text size).
class LayoutController : public QObject {
    Q_OBJECT
public:
    using FollowedChain = StudyThreads::FollowedChain;
    using TracedJourney = StudyThreads::TracedJourney;
    using NavigateCallback = std::function<void(const QString& label)>;

    static constexpr int saveDebounceMs = DeskPersistence::saveDebounceMs;
    // Under continuous changes the desk is still written at least this often.
    static constexpr int saveLongestWaitMs = DeskPersistence::saveLongestWaitMs;
    // A desk file beyond these is no desk a reader made; it is refused as damaged.
    static constexpr int maxDeskPanes = DeskPersistence::maxDeskPanes;
    static constexpr int maxDeskTabs = DeskPersistence::maxDeskTabs;
    static constexpr int maxRecentPanes = 12;
    static constexpr int maxBackHistory = ReadingHistory::maxBack;
    static constexpr int maxTracedPoints = StudyThreads::maxTracedPoints;
    static constexpr int tracedVerseLimit = StudyThreads::tracedVerseLimit;

    // Restores "layout.json" (unless uiTest) or seeds the single reading pane at the reader's chapter,
    // activates the first pane and lets the reader follow its scripture tab. Schedules no save.
    LayoutController(ReaderModel& reader, VaultModel* vault, StoreRegistry& stores, bool uiTest,
                     QObject* parent = nullptr);
    ~LayoutController() override;

    // --- Published state ---
    const layout_model::Layout& layout() const { return layout_; }
    void setLayout(layout_model::Layout layout);
    std::optional<QUuid> activePaneID() const { return activePaneID_; }
    void setActivePaneID(std::optional<QUuid> id);
    std::optional<std::int64_t> visibleVerseID() const { return visibleVerseID_; }
    void setVisibleVerseID(std::optional<std::int64_t> id);
    std::optional<QString> lastNoteRelPath() const { return lastNoteRelPath_; }
    void setLastNoteRelPath(std::optional<QString> path);
    const QList<std::int64_t>& backStack() const { return history_.back; }
    void setBackStack(QList<std::int64_t> stack);
    const QList<std::int64_t>& forwardStack() const { return history_.forward; }
    void setForwardStack(QList<std::int64_t> stack);
    const std::optional<FollowedChain>& followedChain() const { return followedChain_; }
    void setFollowedChain(std::optional<FollowedChain> chain);
    const std::optional<TracedJourney>& tracedJourney() const { return tracedJourney_; }
    void setTracedJourney(std::optional<TracedJourney> journey);

    // --- Unpublished state ---
    // Newest first, no duplicates, at most 12; ids of removed panes linger until pushed out.
    const QList<QUuid>& recentPaneIDs() const { return recentPaneIDs_; }
    // Told the reference label ("John 3") of every move of the reader.
    const NavigateCallback& onNavigate() const { return onNavigate_; }
    void setOnNavigate(NavigateCallback callback) { onNavigate_ = std::move(callback); }
    ReaderModel& reader() const { return reader_; }
    VaultModel* vault() const { return vault_; }
    StoreRegistry& stores() const { return stores_; }
    bool isUITest() const { return uiTest_; }
    // The notes a note view shows on screen now; note views keep it current.
    ShownNotes& shownNotes() { return shownNotes_; }
    const ShownNotes& shownNotes() const { return shownNotes_; }

    // --- Active pane and tabs ---
    // The pane `activePaneID` names, else the first pane in tree order.
    std::optional<layout_model::Pane> activePane() const;
    // Moves the active pane to the front of the recently-used list.
    void activePaneIDDidSet();
    // Verse 1 of the reader's chapter as decimal text.
    QString currentPosition() const;
    void selectTab(std::int64_t index, const QUuid& paneID);
    void closeTab(const QUuid& tabID);
    void closeActiveTab();
    // None for the canvas kind and for a pane id that names no pane.
    std::optional<QUuid> addTab(layout_model::TabKind kind, std::optional<QUuid> paneID = std::nullopt);
    void addTabAtEdge(layout_model::TabKind kind, const QUuid& paneID,
                      std::optional<layout_model::SplitEdge> edge);
    void moveTab(const QUuid& tabID, const QUuid& paneID, std::optional<layout_model::SplitEdge> edge);
    // Inserts or overwrites one entry of the tab's state; every call on a known tab schedules a save.
    void setTabState(const QUuid& tabID, const QString& key, const QString& value);
    // `node` with the ratio of the split at `path` (true = first child) clamped to 0.15 … 0.85.
    static layout_model::LayoutNode setSplitRatio(const layout_model::LayoutNode& node,
                                                  const QList<bool>& path, double ratio);

    // --- Persistence and the desks ---
    void scheduleSave();
    // Writes a pending save now; nothing when none is pending.
    void flushPendingSave();
    bool hasPendingSave() const { return persistence_.hasPendingSave(); }
    // Shortens the debounce (tests).
    void setSaveDebounceInterval(int ms) { persistence_.setDebounceInterval(ms); }
    QString layoutJSON() const;
    void replaceLayout(layout_model::Layout layout);
    // Desks 1 to 5 of the "Layout" menu; any other number changes nothing. The desk it replaces is
    // kept (one step) so that undoDeskChange can bring it back: a preset closes every open tab.
    void applyDesk(std::int64_t number);
    bool canUndoDeskChange() const { return replacedDesk_.has_value(); }
    // The desk the last applyDesk replaced, back as it was (its panes, tabs and positions); nothing
    // when there is none. The desk it leaves is kept in turn, so a second undo redoes.
    void undoDeskChange();
    void saveStudyDesk();
    std::optional<layout_model::Layout> loadStudyDesk(const QString& position) const;
    void deleteStudyDesk();
    static QString launchLayoutPath();
    static QString studyDeskPath();
    // Compact JSON; none when the layout cannot be written (a ratio that is not a finite number).
    static std::optional<QByteArray> encodeLayout(const layout_model::Layout& layout);

    // --- Navigation and history ---
    void navigate(std::int64_t book, std::int64_t chapter, std::int64_t verse, bool recordHistory);
    void moveReader(std::int64_t book, std::int64_t chapter);
    void previousChapter();
    void nextChapter();
    // The one move to a verse identifier from outside the reading position (links, intents,
    // history, threads): a recorded navigation when it lies in the canon with a chapter above 0
    // (chapter clamped to the book, verse 0 read as 1). False, and nothing moves, otherwise.
    bool navigateToVerseID(std::int64_t verseID);
    // The chapter before (direction ≤ 0) or after; none at either end of the canon.
    std::optional<std::pair<std::int64_t, std::int64_t>> adjacentChapter(std::int64_t book,
                                                                         std::int64_t chapter,
                                                                         std::int64_t direction) const;
    std::int64_t chapterCount(std::int64_t book) const;
    QString chapterLabel(std::int64_t book, std::int64_t chapter) const;
    // "Romans 8:28"; "Romans 8" for verse 1 when `chapterAtVerseOne`.
    QString verseLabel(std::int64_t verseID, bool chapterAtVerseOne = false) const;
    std::int64_t currentVerseID() const;
    void goBack();
    void goForward();
    void syncReaderToActiveTab();
    // Re-points the tabs of the panes that follow the reader and brings a moved scripture tab to the
    // front of its pane; the ids of the scripture tabs moved.
    QList<QUuid> retargetLinkedTabs(const QString& position, const QSet<QUuid>& paneIDs);
    void recordEncounters(std::int64_t book, std::int64_t chapter);

    // --- Opening resources in panes ---
    // Each shows its resource in the first tab of its kind in the pane (re-pointing it) or in a new
    // tab appended to it, makes that tab shown and the pane active. Without a pane id the active
    // pane is the target; an id that names no pane makes the call do nothing. Notes get one tab each.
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
    // Shows (or adds) the pane's scripture tab, moves the reader to the verse when it names a real
    // chapter, and asks the tab to scroll to it again even when the position did not change.
    void focusVerse(std::int64_t verseID, std::optional<QUuid> paneID = std::nullopt);
    // The pane in which something opened from `sourcePaneID` is shown: the most recently active
    // other pane that still exists, else the first other pane in tree order; with `forceNew`, or
    // when there is no other pane, a new scripture pane split off at the source's trailing edge.
    // Never changes the active pane.
    QUuid companionPane(const QUuid& sourcePaneID, bool forceNew);
    bool isNoteOpen(const QString& relPath) const;
    // After a note was renamed or moved: its tabs and `lastNoteRelPath` follow it.
    void retargetNoteTabs(const QString& oldPath, const QString& newPath);
    // After a note was deleted: every tab showing it is closed.
    void closeNoteTabs(const QString& relPath);

    // --- Followed threads and traced journeys ---
    // Follows a topic's verses from `startVerseID` (or the next later link, or the last one). The
    // reader is not moved. A missing store, a failed query or an empty topic changes nothing.
    void followTopic(const QString& topicID, const QString& name, std::int64_t startVerseID);
    // One link along the followed thread (a recorded navigation); past either end only the alert
    // sounds.
    void stepChain(std::int64_t delta);
    // The first places (at most 24) named in the person's first 200 verses, as a journey shown on the
    // first map tab of the desk (one is added when there is none). Fewer than 2 places change nothing.
    void traceMovements(std::int64_t personID, const QString& name);

    // --- Desk utilities ---
    // Finds or creates the chapter's study note in the notes folder's "Studies" and opens it in the
    // first pane that is not the active one (in the active pane on a single-pane desk).
    void newStudyNote(std::int64_t book, std::int64_t chapter);
    // Changes the reading text size ("bodySize") by `delta` points, within 10 … 28.
    void adjustBodySize(double delta);
    // The stored reading text size, with an absent (or 0) value read as the 14-point default.
    static double bodySize();
    // Full-text search of the vault index: at most 40 notes, best first; nothing without a vault.
    QList<NoteHitLite> searchNotes(const QString& query) const;

signals:
    void layoutChanged();
    void activePaneIDChanged();
    void visibleVerseIDChanged();
    void lastNoteRelPathChanged();
    void backStackChanged();
    void forwardStackChanged();
    void followedChainChanged();
    void tracedJourneyChanged();
    // After adjustBodySize wrote a new reading text size.
    void bodySizeChanged(double size);
    // focusVerse asks the scripture tab to scroll to its position's verse again, also when the
    // position did not change. A request, not state: nothing of it is saved with the desk (a
    // "focusNonce" that older desk files carry is read and ignored).
    void focusRequested(const QUuid& tabID);
    void canUndoDeskChangeChanged();

public:
    // Whether a focus request for the tab is still to be taken up (once): a tab brought to the front
    // by the request has no view yet when it is emitted.
    bool takeFocusRequest(const QUuid& tabID) { return pendingFocus_.remove(tabID); }

private:
    void stepHistory(ReadingHistory::Direction direction);
    // Writes the pane back into the tree and assigns the layout.
    void writeBack(const layout_model::Pane& pane);
    void activateFirstPane();
    // After a whole new layout: the reader at the first scripture tab shown when the active pane's
    // tab is not one.
    void syncReaderToShownScripture();
    // The shared steps of the open-* operations: the target pane (the given one or the active one),
    // the first tab that `reuses` re-pointed by `update`, else `make`'s tab appended; the tab shown,
    // the pane written back and made active. Returns the pane's id, none when no pane was found.
    std::optional<QUuid> openInPane(std::optional<QUuid> paneID,
                                    const std::function<bool(const layout_model::TabDescriptor&)>& reuses,
                                    const std::function<void(layout_model::TabDescriptor&)>& update,
                                    const std::function<layout_model::TabDescriptor()>& make);
    // One step of the chapter steps: the adjacent chapter, or the same one at either end.
    void stepChapter(std::int64_t direction);

    ReaderModel& reader_;
    VaultModel* vault_;
    StoreRegistry& stores_;
    const bool uiTest_;

    layout_model::Layout layout_;
    std::optional<layout_model::Layout> replacedDesk_;
    std::optional<QUuid> activePaneID_;
    QList<QUuid> recentPaneIDs_;
    NavigateCallback onNavigate_;
    std::optional<std::int64_t> visibleVerseID_;
    DeskPersistence persistence_;
    std::optional<QString> lastNoteRelPath_;
    ReadingHistory history_;
    std::optional<FollowedChain> followedChain_;
    std::optional<TracedJourney> tracedJourney_;
    bool constructed_ = false;
    ShownNotes shownNotes_;
    QSet<QUuid> pendingFocus_;
};

}  // namespace desk
