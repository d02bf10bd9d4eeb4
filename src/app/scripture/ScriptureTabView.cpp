/*
 * Shows a scripture tab's text either as one paged chapter or as a continuous column, with a
 * notice above it and an optional drawer below. New tab states, note and vault signals, text
 * settings and focus requests lead to render, which compares the tab with what was shown last,
 * settles the verse to focus and then updates the text. The text calls back into this view for its
 * gestures; some go on to a popover presenter, others change the desk or the settings. Work that
 * may replace this very view is queued on the controller, so it doesn't depend on the view still
 * being there.
 */
#include "app/scripture/ScriptureTabView.h"

#include "DodozadAre/Fonts.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VerseInsertion.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/DrawerView.h"
#include "app/scripture/ScriptureNoteActions.h"
#include "app/scripture/ScripturePopoverPresenter.h"
#include "app/tabs/PaneEnvironment.h"
#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ScriptureTabState.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "platform/Debouncer.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QFrame>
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

// The settings the tab's text is made from; the others leave it as it is.
bool shapesTheText(const QString& key) {
    using Prefs = desk::ReadingPreferences;
    // The drawer's key doesn't touch the text itself, but it belongs here because render is also
    // what shows or removes the drawer.
    for (const char* own : {Prefs::bodySizeKey, Prefs::textStyleKey, Prefs::readingFlowKey,
                            Prefs::showRedLetterKey, "showDrawer"})
        if (key == QLatin1String(own)) return true;
    return key == DodozadAre::Fonts::readingFontKey();
}

}  // namespace

// The order of construction matters: the chapter, the focus verse and the focus mark are settled
// first because the text is built from them. The notice enters the layout before the text, which
// is inserted at index 1, directly below it.
ScriptureTabView::ScriptureTabView(const PaneEnvironment& env, const Pane& pane, const TabDescriptor& tab,
                                   QWidget* parent)
    : TabBody(tab.id, parent), env_(env), controller_(*env.controller), pane_(pane), tab_(tab) {
    setObjectName(QStringLiteral("scriptureTabView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    shown_ = desk::ScriptureTabState::chapter(tab_, controller_.reader());
    shownPosition_ = tab_.position;
    // A new view shows the verse read last in the tab (or the one its position names).
    focus_ = desk::ScriptureTabState::readingVerseID(tab_);
    // A jump that brought this tab to the front asked before the tab had a view.
    if (controller_.navigator().takeFocusRequest(tab_.id)) ++focusRequests_;
    // Has to run before the text is made, or a jump counted just above would show its verse
    // without the mark.
    takeFocusRequests();
    // Its visibility is left to showFlow, which knows whether the chapter has any text.
    notice_ = new QLabel(QString::fromUtf8(desk::ScriptureUnavailable::message()), this);
    notice_->setObjectName(QStringLiteral("chapterUnavailableNotice"));
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setContentsMargins(12, 8, 12, 8);
    column->addWidget(notice_);
    const desk::ReadingPreferences prefs = desk::ReadingPreferences::read(*env_.settings);
    showFlow(prefs);
    showDrawer();
    // The note dots and the append target follow the vault's scans and the note opened last.
    connect(&controller_, &desk::LayoutController::lastNoteRelPathChanged, this,
            &ScriptureTabView::scheduleRender);
    // A desk without a vault has no scans to follow.
    if (VaultKit::VaultModel* vault = controller_.vault()) {
        connect(vault, &VaultKit::VaultModel::revisionChanged, this, &ScriptureTabView::scheduleRender);
        connect(vault, &VaultKit::VaultModel::vaultURLChanged, this, &ScriptureTabView::scheduleRender);
    }
    // A focus request shows the verse again. It comes with the layout change that moved the tab, if
    // any: the request is taken up after the tree has handed this body its new tab.
    connect(&controller_.navigator(), &desk::DeskNavigator::focusRequested, this, [this](const QUuid& tabID) {
        // The navigator announces the requests of its tabs to whoever listens; this view answers
        // only for its own.
        if (tabID != tab_.id) return;
        // The result isn't needed, since the signal already says that there is a request. Taking
        // it keeps it from waiting for a view made later, whose constructor would count it again.
        controller_.navigator().takeFocusRequest(tabID);
        ++focusRequests_;
        QTimer::singleShot(0, this, [this] { render(); });
    });
    // The pane tree does not render for a setting: the tab reads its own, once per burst of changes.
    auto* settingsRender = new platform::Debouncer(0, this);
    // A burst such as a new size followed by a new style in the same turn ends in a single render.
    connect(env_.settings, &platform::Settings::changed, this, [this, settingsRender](const QString& key) {
        if (shapesTheText(key)) settingsRender->schedule([this] { render(); });
    });
}

// The texts call back into this view: they go before it does.
ScriptureTabView::~ScriptureTabView() {
    // Left to Qt, the children would be deleted in the base class destructor, when the members of
    // this class that their callbacks use are already gone.
    delete chapterView_;
    delete continuous_;
}

// One of the two views exists once showFlow has run. The casts only give both branches the same
// type.
QWidget* ScriptureTabView::readingContent() const {
    return chapterView_ ? static_cast<QWidget*>(chapterView_) : static_cast<QWidget*>(continuous_);
}

// Makes the view of the wanted flow and removes the other one. When the right view is already
// there it returns without touching it, so render can call this each time and update the contents
// itself.
void ScriptureTabView::showFlow(const desk::ReadingPreferences& prefs) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (prefs.continuousFlow) {
        if (continuous_) return;
        delete chapterView_;
        // Set to null at once, because other methods read these pointers to learn which flow is
        // shown.
        chapterView_ = nullptr;
        QPointer<ScriptureTabView> self(this);
        // The column asks for its rows through this callback. The preferences are read at each
        // call, not captured, so a row made later gets the settings of that moment.
        continuous_ = new ContinuousReadingView(
            controller_, shown_,
            [self](std::int64_t book, std::int64_t chapter) {
                return self ? self->continuousRow({book, chapter},
                                                  desk::ReadingPreferences::read(*self->env_.settings))
                            : DodozadAre::FixedChapterView::Fields{};
            },
            env_.timing, this);
        continuous_->setAccessibleName(QStringLiteral("Scripture reader"));
        // The column opens at the verse to show, not at its chapter's top and then the verse.
        if (focus_ && corpus::VerseRef::decode(*focus_).chapterRef() == shown_)
            continuous_->resetToStart(shown_, true, corpus::VerseID::verse(*focus_));
        // Index 1 lies between the notice and the drawer, which is appended at the end. The
        // stretch of 1 gives the text the spare height.
        column->insertWidget(1, continuous_, 1);
        // The notice belongs to the paged chapter; one left from an unreadable chapter would
        // otherwise stay above the column.
        notice_->setVisible(false);
        watchClicks(continuous_->viewport());
        return;
    }
    if (chapterView_) return;
    delete continuous_;
    continuous_ = nullptr;
    DodozadAre::ChapterView::Fields fields = pagedChapter(shown_, prefs);
    // Read before the fields are moved into the view by the next statement.
    notice_->setVisible(fields.chapter.blocks.isEmpty());
    chapterView_ = new DodozadAre::ChapterView(std::move(fields), env_.timing, this);
    chapterView_->setObjectName(QStringLiteral("scriptureReader"));
    chapterView_->setAccessibleName(QStringLiteral("Scripture reader"));
    column->insertWidget(1, chapterView_, 1);
    watchClicks(chapterView_->viewport());
    // The text has a viewport of its own inside the chapter view's. Both are watched so that a
    // click beside the text activates the pane as well.
    watchClicks(chapterView_->textView()->viewport());
}

// Brings the drawer in line with its setting: removes it, moves the existing one to the current
// chapter, or creates it with its divider.
void ScriptureTabView::showDrawer() {
    const bool wanted = env_.settings->boolValue(QStringLiteral("showDrawer"), false);
    if (!wanted) {
        delete drawer_;
        drawer_ = nullptr;
        delete drawerDivider_;
        drawerDivider_ = nullptr;
        return;
    }
    // The column can be scrolled well away from the chapter it was opened at, so there the drawer
    // follows the reader. If the tab opened at chapter 3 and the reader has reached 5, the drawer
    // shows 5; a paged tab uses its own chapter.
    const Chapter at =
        continuous_ ? Chapter{controller_.reader().bookNum(), controller_.reader().chapterNum()} : shown_;
    if (drawer_) {
        drawer_->setChapter(at.book, at.chapter);
        return;
    }
    drawerDivider_ = new QFrame(this);
    drawerDivider_->setFrameShape(QFrame::HLine);
    drawerDivider_->setFrameShadow(QFrame::Sunken);
    layout()->addWidget(drawerDivider_);
    drawer_ = new DrawerView(controller_, *env_.settings, at.book, at.chapter, this);
    layout()->addWidget(drawer_);
}

// Only the pane and the tab are replaced here. The position shown last stays as it was until
// render compares it with the new one, which is how a move is recognised.
void ScriptureTabView::refresh(const Pane& pane, const TabDescriptor& tab) {
    pane_ = pane;
    tab_ = tab;
    render();
}

void ScriptureTabView::scheduleRender() {
    // Several signals in one turn, such as a vault scan and a newly opened note, share the render
    // already queued.
    if (renderScheduled_) return;
    renderScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct render in the meantime clears the flag, and the queued one then has nothing
        // left to do.
        if (renderScheduled_) render();
    });
}

// Marks the focus only if a request came in since the last render. With 3 requests counted and 2
// rendered the mark is set and both stand at 3; the next render without a new request clears it.
void ScriptureTabView::takeFocusRequests() {
    markFocus_ = focusRequests_ != renderedRequests_;
    renderedRequests_ = focusRequests_;
}

void ScriptureTabView::render() {
    renderScheduled_ = false;
    takeFocusRequests();
    // The old position and chapter are kept before they are overwritten: the first tells whether
    // the tab moved, the second whether a jump stayed within its chapter.
    const std::optional<QString> previousPosition = shownPosition_;
    const Chapter shownBefore = shown_;
    shownPosition_ = tab_.position;
    shown_ = desk::ScriptureTabState::chapter(tab_, controller_.reader());
    // A move of the tab scrolls to the verse it names; the top verse the view reported itself is
    // where it already stands. A jump (a focus request) shows its verse again, also the first verse
    // of the chapter shown: the chapter's top, marked, since nothing else would show the jump.
    const bool moved = previousPosition != shownPosition_;
    // Without a move or a jump the earlier focus verse stays, so a render for a setting or a note
    // doesn't lose it.
    if (moved || markFocus_) focus_ = desk::ScriptureTabState::focusVerseID(tab_);
    if (markFocus_ && !focus_) {
        // A jump to the first verse of the chapter already shown keeps its mark; the same jump
        // from another chapter focuses the verse without marking it.
        focus_ = desk::ScriptureTabState::jumpVerseID(tab_);
        // A new chapter opens at its top anyway: its first verse is not marked.
        markFocus_ = focus_ && shownBefore == shown_;
    }
    const desk::ReadingPreferences prefs = desk::ReadingPreferences::read(*env_.settings);
    // The other flow opens at the chapter and verse being read.
    if (prefs.continuousFlow != bool(continuous_)) focus_ = desk::ScriptureTabState::readingVerseID(tab_);
    // Comes after the focus is settled, because a view made here opens at that verse.
    showFlow(prefs);
    if (chapterView_) showFields(pagedChapter(shown_, prefs));
    if (continuous_) {
        // Only a new position of the tab or a jump moves the column (the reader following the
        // column must not reset it); the rows take new sizes, styles and focus.
        if (moved || markFocus_) {
            // Stays empty when the focus verse lies in another chapter; the column then opens at
            // the top of the shown one.
            std::optional<std::int64_t> verse;
            if (focus_ && corpus::VerseRef::decode(*focus_).chapterRef() == shown_)
                verse = corpus::VerseID::verse(*focus_);
            continuous_->resetToStart(shown_, true, verse);
        }
        continuous_->refreshRows();
    }
    // Runs last because the drawer's chapter depends on the flow and the chapter settled above.
    showDrawer();
}

void ScriptureTabView::showFields(DodozadAre::ChapterView::Fields fields) {
    // A chapter that reads back empty is a damaged database, not an empty chapter: say so.
    notice_->setVisible(fields.chapter.blocks.isEmpty());
    chapterView_->updateFields(std::move(fields));
}

// --- The chapter and its surroundings ---

std::optional<DodozadAre::ChapterApparatus> ScriptureTabView::apparatus(
    const desk::LayoutController& controller, desk::ReaderModel::TextStyle style, std::int64_t book,
    std::int64_t chapter) {
    // Without the store there is no apparatus at all, which differs from one that is assembled
    // from empty results.
    const corpus::ApparatusStore* store = controller.stores().apparatus();
    if (!store) return std::nullopt;
    // The queries are wrapped one by one, so that one without a result doesn't keep the others out
    // of the margin.
    const auto glosses =
        desk::orNothing("scripture tab query", [&] { return store->glosses(book, chapter); });
    const auto topics =
        desk::orNothing("scripture tab query", [&] { return store->topicTags(book, chapter); });
    QMap<std::int64_t, QList<DodozadAre::RedSpan>> red;
    // Other books keep the empty map and cost no query.
    if (corpus::Canon::isGospel(book)) {
        const desk::ReaderModel& reader = controller.reader();
        const corpus::Book* found = reader.canon().book(book);
        // Red letters mark the verse text; a typeset chapter in dialogue style draws other text.
        const bool typeset = found && reader.hasDialogue(found->slug, chapter);
        // The traditional style reads the spans whatever the chapter holds. Another style reads
        // them only for a chapter without dialogue: with dialogue, typeset is true and the map
        // stays empty.
        if (style == desk::ReaderModel::TextStyle::traditional || !typeset)
            red = desk::orNothing("scripture tab query",
                                  [&] { return reader.store().redLetterSpans(book, chapter); });
    }
    return DodozadAre::ChapterApparatus::assemble(glosses, topics, red);
}

QString ScriptureTabView::referenceLabel(const desk::ReaderModel& reader, std::int64_t book,
                                         std::int64_t chapter, std::int64_t first, std::int64_t last) {
    const corpus::Book* found = reader.canon().book(book);
    QString label =
        (found ? found->name : QString()) + u' ' + QString::number(chapter) + u':' + QString::number(first);
    // A single verse has the same number twice and gets no range: 16 and 16 end in ":16", 16 and
    // 18 in ":16-18".
    if (last != first) label += u'-' + QString::number(last);
    return label;
}

// Sets what both flows have in common, so a chapter looks the same in either. The callers add the
// focus, and the paged one also the neighbours' labels and the scroll offset.
void ScriptureTabView::fillContent(DodozadAre::ChapterContent& f, Chapter at,
                                   const desk::ReadingPreferences& prefs) {
    const auto [book, chapter] = at;
    const double size = prefs.bodySize;
    f.chapter = controller_.reader().chapter(book, chapter, prefs.textStyle);
    f.bookNum = book;
    f.showRedLetter = prefs.showRedLetter;
    f.bodySize = size;
    f.apparatus = apparatus(controller_, prefs.textStyle, book, chapter);
    f.noteActions = noteActions(book, chapter);
    // A plain pointer to this view, which is why the destructor deletes the texts first.
    f.gestures = this;
}

DodozadAre::ChapterView::Fields ScriptureTabView::pagedChapter(Chapter at,
                                                               const desk::ReadingPreferences& prefs) {
    const auto [book, chapter] = at;
    const corpus::Canon& canon = controller_.reader().canon();
    QPointer<ScriptureTabView> self(this);
    DodozadAre::ChapterView::Fields f;
    fillContent(f, at, prefs);
    // At either end of the canon there is no neighbour and the label stays unset.
    if (const auto previous = canon.adjacentChapter(at, -1))
        f.previousLabel = canon.chapterLabel(previous->book, previous->chapter);
    if (const auto next = canon.adjacentChapter(at, +1))
        f.nextLabel = canon.chapterLabel(next->book, next->chapter);
    f.savedScrollOffset = desk::ScriptureTabState::savedScrollOffset(tab_, at);
    // The chapter is captured along with the view, so an offset is saved for the chapter it was
    // measured in even if the tab has moved on.
    f.onScrollChange = [self, book, chapter](double offset) {
        if (self) self->saveScrollOffset(book, chapter, offset);
    };
    // A verse of another chapter is left out, since this text has no place for it.
    if (focus_ && corpus::VerseRef::decode(*focus_).chapterRef() == at) f.focusVerseID = focus_;
    // The count tells two jumps to the same verse apart: the verse is equal, but the nonce goes
    // from "4" to "5".
    f.focusNonce = QString::number(focusRequests_);
    f.markFocus = markFocus_;
    return f;
}

DodozadAre::FixedChapterView::Fields ScriptureTabView::continuousRow(Chapter at,
                                                                     const desk::ReadingPreferences& prefs) {
    DodozadAre::FixedChapterView::Fields f;
    fillContent(f, at, prefs);
    // The column holds rows of several chapters, and only the row of the focus verse's chapter
    // receives it.
    if (focus_ && corpus::VerseRef::decode(*focus_).chapterRef() == at) f.focusVerseID = focus_;
    f.focusNonce = QString::number(focusRequests_);
    f.markFocus = markFocus_;
    return f;
}

std::optional<DodozadAre::ReadingNoteActions> ScriptureTabView::noteActions(std::int64_t book,
                                                                            std::int64_t chapter) {
    return ScriptureNoteActions::make(controller_, book, chapter);
}

// --- The reader's gestures ---

ScripturePopoverPresenter ScriptureTabView::popovers() const {
    // Made anew for each gesture, so it takes the pane from the latest refresh.
    return ScripturePopoverPresenter({controller_, pane_.id, *env_.settings});
}

// Tells the text which gestures have an answer at the moment. Stepping between chapters belongs to
// the paged flow, and the top verse is wanted only while the tab syncs, the same condition
// showVerseAtTop tests. The remaining gestures are the presenter's to decide.
bool ScriptureTabView::answers(Gesture gesture) const {
    switch (gesture) {
        case Gesture::magnify:
        case Gesture::wordLookup:
            return true;
        case Gesture::chapterNav:
            return chapterView_ != nullptr;
        case Gesture::topVisibleVerse:
            return desk::ScriptureTabState::syncEnabled(tab_);
        default:
            return popovers().answers(gesture);
    }
}

void ScriptureTabView::lookUpWord(const corpus::VerseRef& verse, const QString& word) {
    // A verse without a valid identifier is ignored.
    if (const auto verseID = verse.id()) ScripturePopoverPresenter::lookUpWord(controller_, word, *verseID);
}

void ScriptureTabView::openTopic(const corpus::VerseRef& verse, const DodozadAre::MarginNote::Topic& topic,
                                 QWidget* tag) {
    popovers().openTopic(verse, topic, tag);
}

void ScriptureTabView::listTopics(const corpus::VerseRef& verse,
                                  const QList<DodozadAre::MarginNote::Topic>& topics, QWidget* tag) {
    popovers().listTopics(verse, topics, tag);
}

void ScriptureTabView::studyWord(const corpus::VerseRef& verse, const QString& word,
                                 const DodozadAre::TextAnchor& anchor) {
    popovers().studyWord(verse, word, anchor);
}

void ScriptureTabView::showInterlinear(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) {
    popovers().showInterlinear(verse, anchor);
}

void ScriptureTabView::showCrossReferences(const corpus::VerseRef& verse,
                                           const DodozadAre::TextAnchor& anchor) {
    popovers().showCrossReferences(verse, anchor);
}

void ScriptureTabView::showCommentaries(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) {
    popovers().showCommentaries(verse, anchor);
}

void ScriptureTabView::peekCommentary(const corpus::VerseRef& verse, const DodozadAre::TextAnchor& anchor) {
    popovers().peekCommentary(verse, anchor);
}

std::optional<QString> ScriptureTabView::referenceLabel(const corpus::VerseRef& first,
                                                        std::int64_t lastVerse) const {
    // Only the paged flow gives a label; in the column the answer is empty. The last verse is
    // taken to lie in the chapter of the first.
    if (!chapterView_) return std::nullopt;
    return referenceLabel(controller_.reader(), first.book, first.chapter, first.verse, lastVerse);
}

std::optional<QString> ScriptureTabView::verseCallout(const QString& label, const QStringList& lines) const {
    return VaultKit::VerseInsertion::callout(label, lines);
}

// The timer hangs on the controller and captures nothing of this view, because the activation may
// replace the view before the work is finished.
void ScriptureTabView::activatePane() {
    QPointer<desk::LayoutController> controller(&controller_);
    const QUuid paneID = pane_.id;
    QTimer::singleShot(0, &controller_, [controller, paneID] {
        if (!controller) return;
        controller->setActivePaneID(paneID);
        controller->navigator().syncReaderToActiveTab();
    });
}

// Relies on the order of the queue: the activation is queued first, so the navigation that follows
// acts in this tab's pane. The chapter is copied because the reference may not outlast the call.
void ScriptureTabView::stepChapter(const corpus::ChapterRef& from, std::int64_t direction) {
    activatePane();
    QPointer<desk::LayoutController> controller(&controller_);
    QTimer::singleShot(0, &controller_, [controller, direction, book = from.book, chapter = from.chapter] {
        if (!controller) return;
        // Past either end of the canon there is no target and the reader stays put.
        if (const auto target = controller->navigator().adjacentChapter(book, chapter, direction))
            controller->navigator().navigate(target->first, target->second, 1, true);
    });
}

void ScriptureTabView::showVerseAtTop(const corpus::VerseRef& verse) {
    const auto id = verse.id();
    // A tab that doesn't sync neither reports its verse to the desk nor stores it as its top.
    if (!id || !desk::ScriptureTabState::syncEnabled(tab_)) return;
    controller_.setVisibleVerseID(*id);
    // Kept with the desk: the next launch, the other flow and a new desk open at this verse.
    desk::TabStateEdit::edit<desk::ScriptureTabState>(&controller_, tab_,
                                                      [&](auto& state) { state.top = id; });
}

void ScriptureTabView::saveScrollOffset(std::int64_t book, std::int64_t chapter, double offset) {
    // An offset that yields no scroll state leaves the saved one as it was.
    if (const auto scroll = desk::ScriptureTabState::scrollAt({book, chapter}, offset))
        desk::TabStateEdit::edit<desk::ScriptureTabState>(&controller_, tab_,
                                                          [&](auto& state) { state.scroll = scroll; });
}

// Only writes the setting. The new size returns through the settings' change signal and a render,
// so the text isn't resized here.
void ScriptureTabView::magnify(double magnification, double bodySize) {
    env_.settings->setValue(QString::fromLatin1(desk::ReadingPreferences::bodySizeKey),
                            desk::ReadingPreferences::magnifiedBodySize(magnification, bodySize));
}

// --- Click to activate ---

void ScriptureTabView::watchClicks(QWidget* widget) { widget->installEventFilter(this); }

bool ScriptureTabView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // Kept for whichever button was pressed; the release decides whether it counts.
        pressPosition_ = static_cast<QMouseEvent*>(event)->position();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The distance is the sum of both directions. With a drag distance of 10, a release 3
        // across and 4 down gives 7 and activates the pane, while 8 and 5 give 13 and count as a
        // drag.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A single click, not the end of a selection drag.
        if (mouse->button() == Qt::LeftButton &&
            (mouse->position() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
            activatePane();
    }
    // The event is not consumed here, so the text still receives the click for its own selection
    // and links.
    return TabBody::eventFilter(watched, event);
}

}  // namespace app
