/*
 * Shows one chapter of scripture in a tab and turns what the reader does there into controller
 * calls, tab state and settings. The chapter comes from the tab's stored position or, without one,
 * from the shared reader model. Construction and each later render build a full set of fields from
 * the tab, the settings and the stores, and hand it to one lasting chapter view. The callbacks in
 * those fields carry the book and chapter they were built for, so a report is credited to that
 * chapter even if the tab has moved on. Pane activation and chapter steps wait for the event loop,
 * while scroll, verse and size reports act at once.
 */
#include "app/panes/ScriptureTabView.h"

#include "VaultKit/VerseInsertion.h"
#include "app/panes/PaneEnvironment.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

using layout_model::Pane;
using layout_model::TabDescriptor;

namespace {

// Null when no book has the number, which both callers handle. They read the pointer at once and
// do not keep it.
const corpus::Book* findBook(const desk::ReaderModel& reader, std::int64_t number) {
    for (const corpus::Book& book : reader.store().books())
        if (book.num == number) return &book;
    return nullptr;
}

// A missing position and one that is not a strict integer look the same to callers, so a damaged
// value falls back as if none were stored.
std::optional<std::int64_t> parsedPosition(const TabDescriptor& tab) {
    if (!tab.position) return std::nullopt;
    return corpus::StrictInteger::parse(*tab.position);
}

// A failing store query counts as an empty answer for its part of the view.
template <typename Query>
auto orEmpty(Query query) -> decltype(query()) {
    try {
        return query();
    } catch (const std::exception&) {
        // The empty answer is a value-initialized result of the query's own type, so that type
        // must be default constructible. Exceptions not derived from std::exception still pass
        // through.
        return {};
    }
}

}  // namespace

ScriptureTabView::ScriptureTabView(const PaneEnvironment& env, const Pane& pane, const TabDescriptor& tab,
                                   QWidget* parent)
    : TabBody(tab.id, parent), env_(env), controller_(*env.controller), pane_(pane), tab_(tab) {
    setObjectName(QStringLiteral("scriptureTabView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    shown_ = startChapter(tab_, controller_.reader());
    notice_ = new QLabel(QString::fromUtf8(desk::ScriptureUnavailable::message()), this);
    notice_->setObjectName(QStringLiteral("chapterUnavailableNotice"));
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setContentsMargins(12, 8, 12, 8);
    column->addWidget(notice_);
    DodozadAre::ChapterView::Fields fields =
        pagedChapter(shown_.first, shown_.second, bodySize(*env_.settings));
    // Set directly rather than through showFields(), which needs the chapter view that is created
    // just below. The test must also come before the fields are moved into that view.
    notice_->setVisible(fields.chapter.blocks.isEmpty());
    chapterView_ = new DodozadAre::ChapterView(std::move(fields), env_.timing, this);
    chapterView_->setObjectName(QStringLiteral("scriptureReader"));
    chapterView_->setAccessibleName(QStringLiteral("Scripture reader"));
    column->addWidget(chapterView_, 1);
    // Mouse events go to the viewport under the pointer, so both the outer view's and the inner
    // text view's are watched to catch clicks anywhere in the chapter.
    watchClicks(chapterView_->viewport());
    watchClicks(chapterView_->textView()->viewport());
}

QWidget* ScriptureTabView::readingContent() const { return chapterView_; }

void ScriptureTabView::refresh(const Pane& pane, const TabDescriptor& tab) {
    // Both copies must be replaced before render(), which reads the position, scroll offset and
    // sync switch from the stored tab.
    pane_ = pane;
    tab_ = tab;
    render();
}

void ScriptureTabView::render() {
    // Worked out again each time, so a tab without a position follows the reader model to its
    // current chapter.
    shown_ = startChapter(tab_, controller_.reader());
    showFields(pagedChapter(shown_.first, shown_.second, bodySize(*env_.settings)));
}

void ScriptureTabView::showFields(DodozadAre::ChapterView::Fields fields) {
    // A chapter that reads back empty is a damaged database, not an empty chapter: say so.
    notice_->setVisible(fields.chapter.blocks.isEmpty());
    chapterView_->updateFields(std::move(fields));
}

// --- The tab's choices ---

ScriptureTabView::Chapter ScriptureTabView::startChapter(const TabDescriptor& tab,
                                                         const desk::ReaderModel& reader) {
    // A position packs book, chapter and verse as book * 1,000,000 + chapter * 1,000 + verse.
    // 43003016 gives book 43, chapter 3, and 43000000, whose chapter part is 0, gives chapter 1 of
    // book 43.
    const std::optional<std::int64_t> v = parsedPosition(tab);
    if (!v) return {reader.bookNum(), reader.chapterNum()};
    const std::int64_t chapter = (*v / 1'000) % 1'000;
    return {*v / 1'000'000, std::max<std::int64_t>(chapter, 1)};
}

std::optional<std::int64_t> ScriptureTabView::focusVerseID(const TabDescriptor& tab) {
    const std::optional<std::int64_t> v = parsedPosition(tab);
    // Verse parts 0 and 1 mean the top of the chapter and ask for no focus. 43003001 therefore
    // gives nothing, while 43003016 is returned whole, not as the bare verse 16.
    if (v && *v % 1'000 > 1) return v;
    return std::nullopt;
}

bool ScriptureTabView::syncEnabled(const TabDescriptor& tab) {
    // Sync is on unless the state holds exactly "0"; a tab that has never stored the switch is
    // synced.
    return tab.state.value(QStringLiteral("sync")) != QLatin1String("0");
}

std::optional<double> ScriptureTabView::savedScrollOffset(const TabDescriptor& tab, std::int64_t book,
                                                          std::int64_t chapter) {
    // Expects the form scrollStateValue() writes: "43.3:120" splits into "43.3" and "120". An
    // absent value gives no pieces and so no offset.
    const QStringList pieces = tab.state.value(QStringLiteral("scroll")).split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    // The offset belongs to one chapter. Once the tab shows chapter 4, a value saved as "43.3:120"
    // is ignored, so the new chapter does not open partway down.
    if (pieces[0] != QString::number(book) + u'.' + QString::number(chapter)) return std::nullopt;
    const std::optional<std::int64_t> offset = corpus::StrictInteger::parse(pieces[1]);
    if (!offset) return std::nullopt;
    return double(*offset);
}

std::optional<QString> ScriptureTabView::scrollStateValue(std::int64_t book, std::int64_t chapter,
                                                          double offset) {
    // The fraction is dropped toward zero, so 120.9 is stored as 120. savedScrollOffset() parses a
    // strict integer and would reject a decimal.
    const double whole = std::trunc(offset);
    // Beyond this the conversion to an integer is undefined; no real offset comes near it.
    if (!std::isfinite(whole) || std::abs(whole) >= 9.0e18) return std::nullopt;
    return QString::number(book) + u'.' + QString::number(chapter) + u':' +
           QString::number(static_cast<std::int64_t>(whole));
}

// --- Settings ---

double ScriptureTabView::bodySize(const platform::Settings& settings) {
    const double size = settings.doubleValue(QStringLiteral("bodySize"), 0);
    // Unset and 0 both mean the standard size; a value that is not a number cannot size a font.
    if (size == 0 || !std::isfinite(size)) return 14;
    // The size commands keep it within 10 … 28; a value edited in by hand still has to lay out
    // (a negative size sizes no font, a vast one stalls the layout for minutes).
    return std::clamp(size, minimumBodySize, maximumBodySize);
}

desk::ReaderModel::TextStyle ScriptureTabView::textStyle(const platform::Settings& settings) {
    // Any value other than "traditional", including a misspelt one, gives the dialogue style.
    return settings.stringValue(QStringLiteral("textStyle"), QStringLiteral("dialogue")) ==
                   QLatin1String("traditional")
               ? desk::ReaderModel::TextStyle::traditional
               : desk::ReaderModel::TextStyle::dialogue;
}

bool ScriptureTabView::continuousFlow(const platform::Settings& settings) {
    // Unset means continuous, but any other stored text turns it off; an unknown value here does
    // not fall back to the default.
    return settings.stringValue(QStringLiteral("readingFlow"), QStringLiteral("continuous")) ==
           QLatin1String("continuous");
}

double ScriptureTabView::magnifiedBodySize(double magnification, double base) {
    // Magnification is a change relative to the base, with 0 meaning none. At base 16, 0.25 gives
    // 20, and 1 gives 32, which is held to 28; at base 14, -0.5 gives 7, which is raised to 10.
    return std::min(28.0, std::max(10.0, (magnification + 1) * base));
}

// --- The chapter and its surroundings ---

std::optional<DodozadAre::ChapterApparatus> ScriptureTabView::apparatus(
    const desk::LayoutController& controller, desk::ReaderModel::TextStyle style, std::int64_t book,
    std::int64_t chapter) {
    const corpus::ApparatusStore* store = controller.stores().apparatus();
    // Without a store there is no apparatus at all. With one, a failed query empties only its own
    // part and the others still show.
    if (!store) return std::nullopt;
    const auto glosses = orEmpty([&] { return store->glosses(book, chapter); });
    const auto topics = orEmpty([&] { return store->topicTags(book, chapter); });
    QMap<std::int64_t, QList<DodozadAre::RedSpan>> red;
    if (book >= 40 && book <= 43) {
        const desk::ReaderModel& reader = controller.reader();
        const corpus::Book* found = findBook(reader, book);
        // Red letters mark the verse text; a typeset chapter in dialogue style draws other text.
        const bool typeset = found && reader.hasDialogue(found->slug, chapter);
        // A book missing from the list counts as not typeset, so its red letters are still
        // queried. With dialogue style chosen, a chapter that has no dialogue text gets them too.
        if (style == desk::ReaderModel::TextStyle::traditional || !typeset)
            red = orEmpty([&] { return reader.store().redLetterSpans(book, chapter); });
    }
    return DodozadAre::ChapterApparatus::assemble(glosses, topics, red);
}

std::optional<ScriptureTabView::Chapter> ScriptureTabView::previousChapter(
    const desk::LayoutController& controller, Chapter at) {
    const auto [book, chapter] = at;
    // Steps back inside the book first, then to the last chapter of the book before: chapter 1 of
    // book 43 leads to the final chapter of book 42. Chapter 1 of book 1 has nothing before it.
    if (chapter >= 2) return Chapter{book, chapter - 1};
    if (book >= 2) return Chapter{book - 1, controller.chapterCount(book - 1)};
    return std::nullopt;
}

std::optional<ScriptureTabView::Chapter> ScriptureTabView::nextChapter(
    const desk::LayoutController& controller, Chapter at) {
    const auto [book, chapter] = at;
    // The mirror of previousChapter(): past a book's last chapter comes chapter 1 of the next
    // book, and the end of book 66 leads nowhere.
    if (chapter < controller.chapterCount(book)) return Chapter{book, chapter + 1};
    if (book <= 65) return Chapter{book + 1, 1};
    return std::nullopt;
}

QString ScriptureTabView::referenceLabel(const desk::ReaderModel& reader, std::int64_t book,
                                         std::int64_t chapter, std::int64_t first, std::int64_t last) {
    const corpus::Book* found = findBook(reader, book);
    QString label =
        (found ? found->name : QString()) + u' ' + QString::number(chapter) + u':' + QString::number(first);
    // A single verse reads "John 3:16", and verses 16 to 18 read "John 3:16-18".
    if (last != first) label += u'-' + QString::number(last);
    return label;
}

DodozadAre::ChapterView::Fields ScriptureTabView::pagedChapter(std::int64_t book, std::int64_t chapter,
                                                               double size) {
    const desk::ReaderModel::TextStyle style = textStyle(*env_.settings);
    // The callbacks are stored in the chapter view and may fire late, so they reach this tab
    // through a guarded pointer and do nothing once it is gone.
    QPointer<ScriptureTabView> self(this);
    DodozadAre::ChapterView::Fields f;
    f.chapter = controller_.reader().chapter(book, chapter, style);
    f.bodySize = size;
    // Captures the size this chapter was laid out with, so the gesture scales from what the reader
    // sees even if the setting has changed since.
    f.onMagnify = [self, size](double m) {
        if (self) self->magnify(m, size);
    };
    f.apparatus = apparatus(controller_, style, book, chapter);
    f.calloutFormatter = VaultKit::VerseInsertion::callout;
    f.referenceLabel = [self, book, chapter](std::int64_t first, std::int64_t last) {
        return self ? referenceLabel(self->controller_.reader(), book, chapter, first, last) : QString();
    };
    // At either end of the books the label is left unset. These labels come from previousChapter()
    // and nextChapter(), while the step itself asks the controller's adjacentChapter(), so the two
    // must agree for a label to name the chapter that opens.
    if (const auto previous = previousChapter(controller_, {book, chapter}))
        f.previousLabel = controller_.chapterLabel(previous->first, previous->second);
    if (const auto next = nextChapter(controller_, {book, chapter}))
        f.nextLabel = controller_.chapterLabel(next->first, next->second);
    f.onChapterNav = [self, book, chapter](std::int64_t direction) {
        if (self) self->stepChapter(direction, book, chapter);
    };
    f.savedScrollOffset = savedScrollOffset(tab_, book, chapter);
    f.onScrollChange = [self, book, chapter](double offset) {
        if (self) self->saveScrollOffset(book, chapter, offset);
    };
    // With sync off no callback is given at all, so switching it on takes effect only when fields
    // are next built.
    if (syncEnabled(tab_)) {
        // The reading view keeps this callback until its text changes: the switch is read again at
        // every report.
        f.onVisibleVerse = [self, book, chapter](std::int64_t verse) {
            if (self && syncEnabled(self->tab_)) self->reportVisibleVerse(verse, book, chapter);
        };
    }
    f.focusVerseID = focusVerseID(tab_);
    f.focusNonce = tab_.state.value(QStringLiteral("focusNonce"));
    return f;
}

// --- Actions ---

void ScriptureTabView::activatePane() {
    QPointer<desk::LayoutController> controller(&controller_);
    const QUuid paneID = pane_.id;
    // The lambda holds the controller and a copy of the pane id, not this view, so activation
    // still happens if the view is destroyed before it runs. The pane becomes active first, so the
    // reader sync that follows sees this pane's tab.
    QTimer::singleShot(0, &controller_, [controller, paneID] {
        if (!controller) return;
        controller->setActivePaneID(paneID);
        controller->syncReaderToActiveTab();
    });
}

void ScriptureTabView::stepChapter(std::int64_t direction, std::int64_t book, std::int64_t chapter) {
    activatePane();
    QPointer<desk::LayoutController> controller(&controller_);
    // Queued after the activation above, so navigation runs with this pane already active. When
    // there is no adjacent chapter in that direction, the pane is still activated but nothing else
    // moves.
    QTimer::singleShot(0, &controller_, [controller, direction, book, chapter] {
        if (!controller) return;
        if (const auto target = controller->adjacentChapter(book, chapter, direction))
            controller->navigate(target->first, target->second, 1, true);
    });
}

void ScriptureTabView::reportVisibleVerse(std::int64_t verse, std::int64_t book, std::int64_t chapter) {
    // A verse that forms no valid id with this chapter is dropped, leaving the controller's last
    // visible verse as it was.
    if (const auto id = corpus::VerseID::checkedMake(book, chapter, verse))
        controller_.setVisibleVerseID(*id);
}

void ScriptureTabView::saveScrollOffset(std::int64_t book, std::int64_t chapter, double offset) {
    // An offset that cannot be stored leaves the previously saved one in place. The chapter is
    // written with the offset so that a later read can tell whether it still applies.
    if (const auto value = scrollStateValue(book, chapter, offset))
        controller_.setTabState(tab_.id, QStringLiteral("scroll"), *value);
}

void ScriptureTabView::magnify(double magnification, double base) {
    // Writes the setting and does not touch the view; the new size is picked up through bodySize()
    // when fields are next built.
    env_.settings->setValue(QStringLiteral("bodySize"), magnifiedBodySize(magnification, base));
}

// --- Click to activate ---

void ScriptureTabView::watchClicks(QWidget* widget) { widget->installEventFilter(this); }

bool ScriptureTabView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // Recorded for every button and shared by both watched viewports. A release is measured
        // against the latest press.
        pressPosition_ = static_cast<QMouseEvent*>(event)->position();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A single click, not the end of a selection drag.
        if (mouse->button() == Qt::LeftButton &&
            (mouse->position() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
            activatePane();
    }
    // The click is observed, not consumed here, so links and text selection in the chapter keep
    // receiving it unless the base filter stops it.
    return TabBody::eventFilter(watched, event);
}

}  // namespace app
