#include "desk/DeskNavigator.h"

#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/DeskHistory.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ScriptureTabState.h"
#include "desk/StoreRegistry.h"
#include "desk/TabKindPolicy.h"

#include <algorithm>
#include <utility>

namespace desk {

using corpus::VerseID::checkedMake;
using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

DeskNavigator::DeskNavigator(LayoutController& desk, QObject* parent) : QObject(parent), desk_(desk) {}

void DeskNavigator::navigate(std::int64_t book, std::int64_t chapter, std::int64_t verse,
                             bool recordHistory) {
    // The arguments are taken as given, but numbers whose identifier overflows name no verse at all.
    const std::optional<std::int64_t> target = checkedMake(book, chapter, verse);
    if (!target) return;

    if (recordHistory) desk_.history().record(currentVerseID(), *target);

    ReaderModel& reader = desk_.reader();
    reader.setBookNum(book);
    reader.setChapterNum(chapter);

    const QString position = QString::number(*target);
    QSet<QUuid> linked;
    if (const std::optional<Pane> active = desk_.activePane()) {
        linked.insert(active->id);
        if (active->linkSet) {
            for (const Pane& pane : desk_.layout().panesInLinkSet(*active->linkSet)) linked.insert(pane.id);
        }
    }
    QList<QUuid> moved = retargetLinkedTabs(position, linked);
    // A tab left behind the one in front shows nothing of the move: the other panes' scripture follows.
    const auto shown = [this](const QList<QUuid>& tabs) {
        for (const Pane& pane : desk_.layout().panes())
            if (const std::optional<TabDescriptor> front = pane.activeTabDescriptor();
                front && tabs.contains(front->id))
                return true;
        return false;
    };
    if (moved.isEmpty() || (keepFront_ && !shown(moved))) {
        QSet<QUuid> others;
        for (const Pane& pane : desk_.layout().panes())
            if (!linked.contains(pane.id)) others.insert(pane.id);
        moved += retargetLinkedTabs(position, others);
    }

    recordEncounters(book, chapter);
    desk_.setVisibleVerseID(*target);
    if (onNavigate_) onNavigate_(chapterLabel(book, chapter));
    // Each scripture tab that moved shows its verse again (near the top, marked), also when its
    // position was already this one.
    for (const QUuid& tabID : moved) {
        pendingFocus_.insert(tabID);
        emit focusRequested(tabID);
    }
}

QList<QUuid> DeskNavigator::retargetLinkedTabs(const QString& position, const QSet<QUuid>& paneIDs) {
    QList<QUuid> movedScripture;
    for (Pane pane : desk_.layout().panes()) {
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
        if (!keepFront_ && scripture && (!front || !TabKindPolicy::followsReader(front->kind)))
            pane.activeTab = *scripture;
        if (changed) desk_.writeBack(pane);
    }
    return movedScripture;
}

void DeskNavigator::recordEncounters(std::int64_t book, std::int64_t chapter) {
    corpus::StrongsStore* strongs = desk_.stores().strongs();
    corpus::VocabStore* vocab = desk_.stores().vocab();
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

void DeskNavigator::moveReader(std::int64_t book, std::int64_t chapter) {
    ReaderModel& reader = desk_.reader();
    if (reader.bookNum() == book && reader.chapterNum() == chapter) return;
    reader.setBookNum(book);
    reader.setChapterNum(chapter);
    recordEncounters(book, chapter);
    if (onNavigate_) onNavigate_(chapterLabel(book, chapter));
}

void DeskNavigator::previousChapter() { stepChapter(-1); }

void DeskNavigator::nextChapter() { stepChapter(+1); }

void DeskNavigator::stepChapter(std::int64_t direction) {
    // At either end of the canon the step lands on verse 1 of the chapter it started from.
    ReaderModel& reader = desk_.reader();
    const corpus::ChapterRef at{reader.bookNum(), reader.chapterNum()};
    const corpus::ChapterRef to = reader.canon().adjacentChapter(at, direction).value_or(at);
    navigate(to.book, to.chapter, 1, true);
}

bool DeskNavigator::navigateToVerseID(std::int64_t verseID) {
    const std::optional<corpus::VerseRef> ref = corpus::VerseRef::target(verseID);
    if (!ref) return false;
    const corpus::VerseRef to = ref->clamped(desk_.reader().canon());
    navigate(to.book, to.chapter, to.verse, true);
    return true;
}

bool DeskNavigator::followVerseID(std::int64_t verseID) {
    const bool before = std::exchange(keepFront_, true);
    const bool moved = navigateToVerseID(verseID);
    keepFront_ = before;
    return moved;
}

std::optional<std::pair<std::int64_t, std::int64_t>> DeskNavigator::adjacentChapter(
    std::int64_t book, std::int64_t chapter, std::int64_t direction) const {
    const auto to = desk_.reader().canon().adjacentChapter({book, chapter}, direction);
    if (!to) return std::nullopt;
    return std::pair{to->book, to->chapter};
}

std::int64_t DeskNavigator::chapterCount(std::int64_t book) const {
    return desk_.reader().canon().chapterCountOrOne(book);
}

QString DeskNavigator::chapterLabel(std::int64_t book, std::int64_t chapter) const {
    return desk_.reader().canon().chapterLabel(book, chapter);
}

QString DeskNavigator::verseLabel(std::int64_t verseID, bool chapterAtVerseOne) const {
    const corpus::VerseRef ref = corpus::VerseRef::decode(verseID);
    const QString chapter = chapterLabel(ref.book, ref.chapter);
    return chapterAtVerseOne && ref.verse == 1 ? chapter : chapter + u':' + QString::number(ref.verse);
}

std::int64_t DeskNavigator::currentVerseID() const {
    if (const std::optional<std::int64_t> visible = desk_.visibleVerseID()) return *visible;
    // Only numbers that overflow the identifier (never a real position) give 0.
    ReaderModel& reader = desk_.reader();
    return checkedMake(reader.bookNum(), reader.chapterNum(), 1).value_or(0);
}

void DeskNavigator::goBack() { stepHistory(true); }

void DeskNavigator::goForward() { stepHistory(false); }

void DeskNavigator::stepHistory(bool back) {
    const auto direction = back ? DeskHistory::Direction::back : DeskHistory::Direction::forward;
    const std::optional<std::int64_t> popped = desk_.history().step(direction, currentVerseID());
    if (!popped) return;
    const std::int64_t id = *popped;
    if (id < corpus::VerseID::firstCanonical || id > corpus::VerseID::lastCanonical) return;
    // Unlike a target from outside, a history entry with chapter 0 is read as chapter 1.
    corpus::VerseRef ref = corpus::VerseRef::decode(id);
    ref.chapter = std::max<std::int64_t>(ref.chapter, 1);
    ref = ref.clamped(desk_.reader().canon());
    navigate(ref.book, ref.chapter, ref.verse, false);
}

void DeskNavigator::focusVerse(std::int64_t verseID, std::optional<QUuid> paneID) {
    if (!paneID) {
        if (const std::optional<Pane> active = desk_.activePane()) paneID = active->id;
    }
    if (!paneID) return;
    std::optional<Pane> pane = desk_.layout().pane(*paneID);
    if (!pane) return;

    const auto isScripture = [](const TabDescriptor& tab) { return tab.kind == TabKind::scripture; };
    const auto scripture = std::find_if(pane->tabs.cbegin(), pane->tabs.cend(), isScripture);
    if (scripture != pane->tabs.cend()) {
        pane->activeTab = scripture - pane->tabs.cbegin();
        desk_.writeBack(*pane);
        desk_.setActivePaneID(pane->id);
    } else {
        // Adds the tab at the reader's chapter, shows it, writes the pane back and activates it.
        desk_.addTab(TabKind::scripture, pane->id);
    }

    syncReaderToActiveTab();
    // The navigation asks the tab to show its verse again, also when nothing else changed; without
    // one the tab shown is still asked.
    if (navigateToVerseID(verseID)) return;
    pane = desk_.layout().pane(*paneID);
    if (!pane) return;
    const auto first = std::find_if(pane->tabs.cbegin(), pane->tabs.cend(), isScripture);
    if (first != pane->tabs.cend()) emit focusRequested(first->id);
}

void DeskNavigator::syncReaderToActiveTab() {
    const std::optional<Pane> pane = desk_.activePane();
    if (!pane) return;
    const std::optional<TabDescriptor> tab = pane->activeTabDescriptor();
    if (!tab || tab->kind != TabKind::scripture || !tab->position) return;
    // The chapter read last in the tab, which in the continuous flow runs ahead of its position.
    const std::optional<std::int64_t> top = ScriptureTabState::topVerseID(*tab);
    const std::optional<corpus::VerseRef> ref =
        top ? std::optional(corpus::VerseRef::decode(*top)) : corpus::VerseRef::parseTarget(*tab->position);
    if (!ref) return;
    ReaderModel& reader = desk_.reader();
    if (ref->book == reader.bookNum() && ref->chapter == reader.chapterNum()) return;
    reader.setBookNum(ref->book);
    reader.setChapterNum(ref->chapter);
}

void DeskNavigator::syncReaderToShownScripture() {
    // The title, the location chip and the notes panel follow the reader: when the first pane
    // holds no scripture (a notes browser, say), the reader goes to the first scripture tab shown,
    // so that every label names the chapter the panes show.
    if (const std::optional<Pane> active = desk_.activePane())
        if (const auto tab = active->activeTabDescriptor(); tab && tab->kind == TabKind::scripture) return;
    ReaderModel& reader = desk_.reader();
    for (const Pane& pane : desk_.layout().panes()) {
        const std::optional<TabDescriptor> tab = pane.activeTabDescriptor();
        if (!tab || tab->kind != TabKind::scripture || !tab->position) continue;
        const std::optional<corpus::VerseRef> ref = corpus::VerseRef::parseTarget(*tab->position);
        if (!ref) continue;
        if (ref->book != reader.bookNum() || ref->chapter != reader.chapterNum()) {
            reader.setBookNum(ref->book);
            reader.setChapterNum(ref->chapter);
        }
        return;
    }
}

}  // namespace desk
