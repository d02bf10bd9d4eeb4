// Reading-position behaviour of the desk controller: moving the one shared reader, the back and forward
// history, chapter steps across book boundaries, re-pointing the tabs that follow the reader, counting
// the words met into the vocabulary store and announcing each move.
#include "desk/LayoutController.h"

#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/ReaderModel.h"
#include "desk/ScriptureTabState.h"
#include "desk/StoreRegistry.h"
#include "desk/TabKindPolicy.h"

#include <algorithm>
#include <limits>

namespace desk {

using corpus::VerseID::checkedMake;
using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

void LayoutController::navigate(std::int64_t book, std::int64_t chapter, std::int64_t verse,
                                bool recordHistory) {
    // The arguments are taken as given, but numbers whose identifier overflows name no verse at all.
    const std::optional<std::int64_t> target = checkedMake(book, chapter, verse);
    if (!target) return;

    if (recordHistory) {
        ReadingHistory history = history_;
        if (history.record(currentVerseID(), *target)) {
            setBackStack(std::move(history.back));
            setForwardStack(std::move(history.forward));
        }
    }

    reader_.setBookNum(book);
    reader_.setChapterNum(chapter);

    const QString position = QString::number(*target);
    QSet<QUuid> linked;
    if (const std::optional<Pane> active = activePane()) {
        linked.insert(active->id);
        if (active->linkSet) {
            for (const Pane& pane : layout_.panesInLinkSet(*active->linkSet)) linked.insert(pane.id);
        }
    }
    QList<QUuid> moved = retargetLinkedTabs(position, linked);
    if (moved.isEmpty()) {
        QSet<QUuid> all;
        for (const Pane& pane : layout_.panes()) all.insert(pane.id);
        moved = retargetLinkedTabs(position, all);
    }

    recordEncounters(book, chapter);
    setVisibleVerseID(*target);
    if (onNavigate_) onNavigate_(chapterLabel(book, chapter));
    // Each scripture tab that moved shows its verse again (near the top, marked), also when its
    // position was already this one.
    for (const QUuid& tabID : moved) {
        pendingFocus_.insert(tabID);
        emit focusRequested(tabID);
    }
}

QList<QUuid> LayoutController::retargetLinkedTabs(const QString& position, const QSet<QUuid>& paneIDs) {
    QList<QUuid> movedScripture;
    for (Pane pane : layout_.panes()) {
        if (!paneIDs.contains(pane.id)) continue;
        bool changed = false;
        std::optional<qsizetype> scripture;
        for (qsizetype i = 0; i < pane.tabs.size(); ++i) {
            TabDescriptor& tab = pane.tabs[i];
            if (!TabKindPolicy::followsReader(tab.kind)) continue;
            tab.position = position;
            changed = true;
            if (tab.kind != TabKind::scripture) continue;
            // What was read before the move is no longer where the tab stands.
            tab.state.remove(QString::fromLatin1(ScriptureTabState::topKey));
            movedScripture.append(tab.id);
            if (!scripture) scripture = i;
        }
        // The move is seen: a scripture tab behind a tab that does not follow the reader (research,
        // a note, a dictionary) comes to the front; a commentary in front shows the move itself.
        const std::optional<TabDescriptor> front = pane.activeTabDescriptor();
        if (scripture && (!front || !TabKindPolicy::followsReader(front->kind))) pane.activeTab = *scripture;
        if (changed) writeBack(pane);
    }
    return movedScripture;
}

void LayoutController::recordEncounters(std::int64_t book, std::int64_t chapter) {
    corpus::StrongsStore* strongs = stores_.strongs();
    corpus::VocabStore* vocab = stores_.vocab();
    if (!strongs || !vocab) return;
    QStringList lemmas;
    try {
        lemmas = strongs->lemmasInChapter(book, chapter);
    } catch (const std::exception&) {
        return;  // counting is a side effect of reading: a failed query must not stop the move
    }
    try {
        vocab->recordEncounters(lemmas);
    } catch (const std::exception&) {
    }
}

void LayoutController::moveReader(std::int64_t book, std::int64_t chapter) {
    if (reader_.bookNum() == book && reader_.chapterNum() == chapter) return;
    reader_.setBookNum(book);
    reader_.setChapterNum(chapter);
    recordEncounters(book, chapter);
    if (onNavigate_) onNavigate_(chapterLabel(book, chapter));
}

void LayoutController::previousChapter() { stepChapter(-1); }

void LayoutController::nextChapter() { stepChapter(+1); }

void LayoutController::stepChapter(std::int64_t direction) {
    // At either end of the canon the step lands on verse 1 of the chapter it started from.
    const corpus::ChapterRef at{reader_.bookNum(), reader_.chapterNum()};
    const corpus::ChapterRef to = reader_.canon().adjacentChapter(at, direction).value_or(at);
    navigate(to.book, to.chapter, 1, true);
}

std::optional<std::pair<std::int64_t, std::int64_t>> LayoutController::adjacentChapter(
    std::int64_t book, std::int64_t chapter, std::int64_t direction) const {
    const auto to = reader_.canon().adjacentChapter({book, chapter}, direction);
    if (!to) return std::nullopt;
    return std::pair{to->book, to->chapter};
}

std::int64_t LayoutController::chapterCount(std::int64_t book) const {
    return reader_.canon().chapterCountOrOne(book);
}

QString LayoutController::chapterLabel(std::int64_t book, std::int64_t chapter) const {
    return reader_.canon().chapterLabel(book, chapter);
}

QString LayoutController::verseLabel(std::int64_t verseID, bool chapterAtVerseOne) const {
    const corpus::VerseRef ref = corpus::VerseRef::decode(verseID);
    const QString chapter = chapterLabel(ref.book, ref.chapter);
    return chapterAtVerseOne && ref.verse == 1 ? chapter : chapter + u':' + QString::number(ref.verse);
}

std::int64_t LayoutController::currentVerseID() const {
    if (visibleVerseID_) return *visibleVerseID_;
    // Only numbers that overflow the identifier (never a real position) give 0.
    return checkedMake(reader_.bookNum(), reader_.chapterNum(), 1).value_or(0);
}

void LayoutController::goBack() { stepHistory(ReadingHistory::Direction::back); }

void LayoutController::goForward() { stepHistory(ReadingHistory::Direction::forward); }

void LayoutController::stepHistory(ReadingHistory::Direction direction) {
    ReadingHistory history = history_;
    const std::optional<std::int64_t> popped = history.step(direction, currentVerseID());
    if (!popped) return;
    const std::int64_t id = *popped;
    // The stack popped is published first, as the user sees it shrink.
    if (direction == ReadingHistory::Direction::back) {
        setBackStack(std::move(history.back));
        setForwardStack(std::move(history.forward));
    } else {
        setForwardStack(std::move(history.forward));
        setBackStack(std::move(history.back));
    }
    if (id < corpus::VerseID::firstCanonical || id > corpus::VerseID::lastCanonical) return;
    // Unlike a target from outside, a history entry with chapter 0 is read as chapter 1.
    corpus::VerseRef ref = corpus::VerseRef::decode(id);
    ref.chapter = std::max<std::int64_t>(ref.chapter, 1);
    ref = ref.clamped(reader_.canon());
    navigate(ref.book, ref.chapter, ref.verse, false);
}

void LayoutController::syncReaderToActiveTab() {
    const std::optional<Pane> pane = activePane();
    if (!pane) return;
    const std::optional<TabDescriptor> tab = pane->activeTabDescriptor();
    if (!tab || tab->kind != TabKind::scripture || !tab->position) return;
    // The chapter read last in the tab, which in the continuous flow runs ahead of its position.
    const std::optional<std::int64_t> top = ScriptureTabState::topVerseID(*tab);
    const std::optional<corpus::VerseRef> ref =
        top ? std::optional(corpus::VerseRef::decode(*top)) : corpus::VerseRef::parseTarget(*tab->position);
    if (!ref) return;
    if (ref->book == reader_.bookNum() && ref->chapter == reader_.chapterNum()) return;
    reader_.setBookNum(ref->book);
    reader_.setChapterNum(ref->chapter);
}

}  // namespace desk
