#pragma once
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace desk {

class LayoutController;

// Moves the one shared reader for the desk: recorded and unrecorded navigations, the back and
// forward steps over the desk's history, chapter steps across book boundaries, re-pointing the tabs
// that follow the reader, counting the words met into the vocabulary store and announcing each move.
// It also names positions (chapter and verse labels from the reader's canon). Main thread only;
// positions that name no verse make it do nothing.
class DeskNavigator : public QObject {
    Q_OBJECT
public:
    using NavigateCallback = std::function<void(const QString& label)>;

    explicit DeskNavigator(LayoutController& desk, QObject* parent = nullptr);

    // Told the reference label ("John 3") of every move of the reader.
    const NavigateCallback& onNavigate() const { return onNavigate_; }
    void setOnNavigate(NavigateCallback callback) { onNavigate_ = std::move(callback); }

    void navigate(std::int64_t book, std::int64_t chapter, std::int64_t verse, bool recordHistory);
    void moveReader(std::int64_t book, std::int64_t chapter);
    void previousChapter();
    void nextChapter();
    // The one move to a verse identifier from outside the reading position (links, intents,
    // history, threads): a recorded navigation when it lies in the canon with a chapter above 0
    // (chapter clamped to the book, verse 0 read as 1). False, and nothing moves, otherwise.
    bool navigateToVerseID(std::int64_t verseID);
    // The same, leaving every pane's front tab in front: a journey's step keeps its map in view
    // while the reader, and the scripture shown in the other panes, follow.
    bool followVerseID(std::int64_t verseID);
    void goBack();
    void goForward();
    // Shows (or adds) the pane's scripture tab, moves the reader to the verse when it names a real
    // chapter, and asks the tab to scroll to it again even when the position did not change.
    void focusVerse(std::int64_t verseID, std::optional<QUuid> paneID = std::nullopt);
    // The reader at the chapter of the active pane's scripture tab, when that is the tab shown.
    void syncReaderToActiveTab();
    // After a whole new layout: the reader at the first scripture tab shown when the active pane's
    // tab is not one.
    void syncReaderToShownScripture();
    void recordEncounters(std::int64_t book, std::int64_t chapter);
    std::int64_t currentVerseID() const;

    // The chapter before (direction ≤ 0) or after; none at either end of the canon.
    std::optional<std::pair<std::int64_t, std::int64_t>> adjacentChapter(std::int64_t book,
                                                                         std::int64_t chapter,
                                                                         std::int64_t direction) const;
    std::int64_t chapterCount(std::int64_t book) const;
    QString chapterLabel(std::int64_t book, std::int64_t chapter) const;
    // "Romans 8:28"; "Romans 8" for verse 1 when `chapterAtVerseOne`.
    QString verseLabel(std::int64_t verseID, bool chapterAtVerseOne = false) const;

    // Whether a focus request for the tab is still to be taken up (once): a tab brought to the front
    // by the request has no view yet when it is emitted.
    bool takeFocusRequest(const QUuid& tabID) { return pendingFocus_.remove(tabID); }

signals:
    // A scripture tab is asked to scroll to its position's verse again, also when the position did
    // not change. A request, not state: nothing of it is saved with the desk (a "focusNonce" that
    // older desk files carry is read and ignored).
    void focusRequested(const QUuid& tabID);

private:
    // Re-points the tabs of the panes that follow the reader and brings a moved scripture tab to the
    // front of its pane; the ids of the scripture tabs moved.
    QList<QUuid> retargetLinkedTabs(const QString& position, const QSet<QUuid>& paneIDs);
    void stepHistory(bool back);
    // One of the chapter steps: the adjacent chapter, or the same one at either end.
    void stepChapter(std::int64_t direction);

    LayoutController& desk_;
    NavigateCallback onNavigate_;
    QSet<QUuid> pendingFocus_;
    bool keepFront_ = false;  // during followVerseID
};

}  // namespace desk
