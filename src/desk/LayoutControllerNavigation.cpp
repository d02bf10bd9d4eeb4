// Reading-position behaviour of the desk controller: moving the one shared reader, the back and forward
// history, chapter steps across book boundaries, re-pointing the tabs that follow the reader, counting
// the words met into the vocabulary store and announcing each move.
#include "desk/LayoutController.h"

#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"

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
        const std::int64_t current = currentVerseID();
        if (*target != current) {
            QList<std::int64_t> back = backStack_;
            back.append(current);
            if (back.size() > maxBackHistory) back.removeFirst();
            setBackStack(std::move(back));
            setForwardStack({});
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
    if (!retargetLinkedTabs(position, linked)) {
        QSet<QUuid> all;
        for (const Pane& pane : layout_.panes()) all.insert(pane.id);
        retargetLinkedTabs(position, all);
    }

    recordEncounters(book, chapter);
    setVisibleVerseID(*target);
    if (onNavigate_) onNavigate_(chapterLabel(book, chapter));
}

bool LayoutController::retargetLinkedTabs(const QString& position, const QSet<QUuid>& paneIDs) {
    bool movedScripture = false;
    for (Pane pane : layout_.panes()) {
        if (!paneIDs.contains(pane.id)) continue;
        bool changed = false;
        for (TabDescriptor& tab : pane.tabs) {
            if (tab.kind != TabKind::scripture && tab.kind != TabKind::commentary) continue;
            tab.position = position;
            changed = true;
            if (tab.kind == TabKind::scripture) movedScripture = true;
        }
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
    if (lemmas.isEmpty()) return;
    // One commit for the chapter instead of one (with its syncs) per word: the difference is a pause
    // of a fifth of a second on every move. The words counted before a failure are kept, as without
    // the transaction.
    const auto& db = *vocab->db();
    bool inTransaction = false;
    try {
        db.exec("BEGIN");
        inTransaction = true;
    } catch (const std::exception&) {
    }
    try {
        vocab->recordEncounters(lemmas);
    } catch (const std::exception&) {
    }
    if (!inTransaction) return;
    try {
        db.exec("COMMIT");
    } catch (const std::exception&) {
        try {
            db.exec("ROLLBACK");
        } catch (const std::exception&) {
        }
    }
}

void LayoutController::moveReader(std::int64_t book, std::int64_t chapter) {
    if (reader_.bookNum() == book && reader_.chapterNum() == chapter) return;
    reader_.setBookNum(book);
    reader_.setChapterNum(chapter);
    recordEncounters(book, chapter);
    if (onNavigate_) onNavigate_(chapterLabel(book, chapter));
}

void LayoutController::previousChapter() {
    std::int64_t book = reader_.bookNum();
    std::int64_t chapter = reader_.chapterNum();
    if (chapter > 1) {
        chapter -= 1;
    } else if (book > 1) {
        book -= 1;
        chapter = chapterCount(book);
    }
    navigate(book, chapter, 1, true);
}

void LayoutController::nextChapter() {
    std::int64_t book = reader_.bookNum();
    std::int64_t chapter = reader_.chapterNum();
    if (chapter < chapterCount(book)) {
        chapter += 1;
    } else if (book < 66) {
        book += 1;
        chapter = 1;
    }
    navigate(book, chapter, 1, true);
}

std::optional<std::pair<std::int64_t, std::int64_t>> LayoutController::adjacentChapter(
    std::int64_t book, std::int64_t chapter, std::int64_t direction) const {
    if (direction <= 0) {
        if (chapter > 1) return std::pair{book, chapter - 1};
        if (book < 2) return std::nullopt;
        return std::pair{book - 1, chapterCount(book - 1)};
    }
    if (chapter < chapterCount(book)) return std::pair{book, chapter + 1};
    if (book > 65) return std::nullopt;
    return std::pair{book + 1, std::int64_t(1)};
}

std::int64_t LayoutController::chapterCount(std::int64_t book) const {
    for (const corpus::Book& b : reader_.store().books())
        if (b.num == book) return b.chapterCount;
    return 1;
}

QString LayoutController::chapterLabel(std::int64_t book, std::int64_t chapter) const {
    QString name = QStringLiteral("?");
    for (const corpus::Book& b : reader_.store().books()) {
        if (b.num == book) {
            name = b.name;
            break;
        }
    }
    return name + QLatin1Char(' ') + QString::number(chapter);
}

std::int64_t LayoutController::currentVerseID() const {
    if (visibleVerseID_) return *visibleVerseID_;
    // Only numbers that overflow the identifier (never a real position) give 0.
    return checkedMake(reader_.bookNum(), reader_.chapterNum(), 1).value_or(0);
}

void LayoutController::goBack() { stepHistory(HistoryStack::back); }

void LayoutController::goForward() { stepHistory(HistoryStack::forward); }

void LayoutController::stepHistory(HistoryStack pop) {
    QList<std::int64_t> popped = pop == HistoryStack::back ? backStack_ : forwardStack_;
    if (popped.isEmpty()) return;
    const std::int64_t id = popped.takeLast();
    QList<std::int64_t> pushed = pop == HistoryStack::back ? forwardStack_ : backStack_;
    pushed.append(currentVerseID());
    if (pop == HistoryStack::back) {
        setBackStack(std::move(popped));
        setForwardStack(std::move(pushed));
    } else {
        setForwardStack(std::move(popped));
        setBackStack(std::move(pushed));
    }
    if (id < corpus::VerseID::firstCanonical || id > corpus::VerseID::lastCanonical) return;
    const std::int64_t book = corpus::VerseID::book(id);
    const std::int64_t chapter =
        std::min(std::max<std::int64_t>(corpus::VerseID::chapter(id), 1), chapterCount(book));
    const std::int64_t verse = std::max<std::int64_t>(corpus::VerseID::verse(id), 1);
    navigate(book, chapter, verse, false);
}

void LayoutController::syncReaderToActiveTab() {
    const std::optional<Pane> pane = activePane();
    if (!pane) return;
    const std::optional<TabDescriptor> tab = pane->activeTabDescriptor();
    if (!tab || tab->kind != TabKind::scripture || !tab->position) return;
    const std::optional<std::int64_t> value = corpus::StrictInteger::parse(*tab->position);
    if (!value || !corpus::VerseID::isAcceptableTarget(*value)) return;
    const std::int64_t book = corpus::VerseID::book(*value);
    const std::int64_t chapter = corpus::VerseID::chapter(*value);
    if (book == reader_.bookNum() && chapter == reader_.chapterNum()) return;
    reader_.setBookNum(book);
    reader_.setChapterNum(chapter);
}

}  // namespace desk
