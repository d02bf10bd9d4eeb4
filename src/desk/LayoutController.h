#pragma once
#include "VaultKit/VaultModel.h"
#include "corpus/GeoStore.h"
#include "desk/DeskHistory.h"
#include "desk/DeskNavigator.h"
#include "desk/DeskPersistence.h"
#include "desk/DeskThreads.h"
#include "desk/ShownNotes.h"
#include "desk/TabOpener.h"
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
#include <memory>
#include <optional>

namespace desk {

class ReaderModel;
class StoreRegistry;
// The notes-vault model; the controller holds it for the note operations (it may be absent).
using VaultKit::VaultModel;

// The one owner of the desk: the layout tree, the active pane and the recently active ones. Views
// read its published fields (each assignment emits the field's signal afterwards) and call its
// operations; everything runs on the main thread and no operation reports an error — unknown ids
// make it do nothing.
//
// Persistence: every assignment of `layout` after construction schedules a debounced write of
// "layout.json" (one write, one interval after the last change, of the layout as it then was). A
// pending write is flushed when the application quits. Under "-uitest" that file is never written.
//
// What lies beyond the tree is done by parts it owns and exposes, each with one responsibility:
// persistence() (the launch and study-desk files, the debounced save), history() (the published back
// and forward stacks), navigator() (moving the reader, following tabs, history steps, labels),
// opener() (opening resources in panes, note tabs kept in step with the vault) and threads() (the
// followed thread and the traced journey).
class LayoutController : public QObject {
    Q_OBJECT
public:
    // Restores "layout.json" (unless uiTest) or seeds the single reading pane at the reader's chapter,
    // activates the first pane and lets the reader follow its scripture tab. Schedules no save.
    LayoutController(ReaderModel& reader, VaultModel* vault, StoreRegistry& stores, bool uiTest,
                     QObject* parent = nullptr);
    ~LayoutController() override;

    // --- Published state ---
    const layout_model::Layout& layout() const { return layout_; }
    void setLayout(layout_model::Layout layout);
    std::optional<QUuid> activePaneID() const { return activePaneID_; }
    // Also moves the id to the front of the recently-used list.
    void setActivePaneID(std::optional<QUuid> id);
    std::optional<std::int64_t> visibleVerseID() const { return visibleVerseID_; }
    void setVisibleVerseID(std::optional<std::int64_t> id);
    std::optional<QString> lastNoteRelPath() const { return lastNoteRelPath_; }
    void setLastNoteRelPath(std::optional<QString> path);

    // --- Unpublished state and the parts ---
    // Newest first, no duplicates, at most 12; ids of removed panes linger until pushed out.
    const QList<QUuid>& recentPaneIDs() const { return recentPaneIDs_; }
    ReaderModel& reader() const { return reader_; }
    VaultModel* vault() const { return vault_; }
    StoreRegistry& stores() const { return stores_; }
    bool isUITest() const { return uiTest_; }
    // The notes a note view shows on screen now; note views keep it current.
    ShownNotes& shownNotes() const { return shownNotes_; }
    DeskPersistence& persistence() const { return *persistence_; }
    DeskHistory& history() const { return *history_; }
    DeskNavigator& navigator() const { return *navigator_; }
    TabOpener& opener() const { return *opener_; }
    DeskThreads& threads() const { return *threads_; }

    // --- Active pane and tabs ---
    // The pane `activePaneID` names, else the first pane in tree order.
    std::optional<layout_model::Pane> activePane() const;
    // Verse 1 of the reader's chapter as decimal text.
    QString currentPosition() const;
    // Writes the pane back into the tree (by its id) and assigns the layout.
    void writeBack(const layout_model::Pane& pane);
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

    // --- The desks ---
    QString layoutJSON() const;
    void replaceLayout(layout_model::Layout layout);
    // Desks 1 to 5 of the "Layout" menu; any other number changes nothing. The desk it replaces is
    // kept (one step) so that undoDeskChange can bring it back: a preset closes every open tab.
    void applyDesk(std::int64_t number);
    bool canUndoDeskChange() const { return replacedDesk_.has_value(); }
    // The desk the last applyDesk replaced, back as it was (its panes, tabs and positions); nothing
    // when there is none. The desk it leaves is kept in turn, so a second undo redoes.
    void undoDeskChange();

    // --- Reading text size ---
    // Changes the reading text size ("bodySize") by `delta` points, within 10 … 28.
    void adjustBodySize(double delta);
    // The stored reading text size, with an absent (or 0) value read as the 14-point default.
    static double bodySize();

signals:
    void layoutChanged();
    void activePaneIDChanged();
    void visibleVerseIDChanged();
    void lastNoteRelPathChanged();
    void canUndoDeskChangeChanged();
    // After adjustBodySize wrote a new reading text size.
    void bodySizeChanged(double size);

private:
    static constexpr int maxRecentPanes = 12;

    void activateFirstPane();

    ReaderModel& reader_;
    VaultModel* vault_;
    StoreRegistry& stores_;
    const bool uiTest_;

    layout_model::Layout layout_;
    std::optional<layout_model::Layout> replacedDesk_;
    std::optional<QUuid> activePaneID_;
    QList<QUuid> recentPaneIDs_;
    std::optional<std::int64_t> visibleVerseID_;
    std::optional<QString> lastNoteRelPath_;
    bool constructed_ = false;
    mutable ShownNotes shownNotes_;
    std::unique_ptr<DeskPersistence> persistence_;
    std::unique_ptr<DeskHistory> history_;
    std::unique_ptr<DeskNavigator> navigator_;
    std::unique_ptr<TabOpener> opener_;
    std::unique_ptr<DeskThreads> threads_;
};

}  // namespace desk
