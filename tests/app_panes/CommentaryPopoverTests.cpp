/*
 * Exercises the popovers for commentary notes, topic chains and topic lists, from the presenters
 * that open them down to their labels, chips and buttons. The presenters are shared objects, so an
 * open popover or a picked commentator outlives the call that made it; some tests rely on that,
 * and TearDown closes what is left open. The fixture shows a scripture pane and a separate anchor
 * widget, and present() opens the commentary popover on that anchor, either as a peek into one
 * commentator or as a hub of all who have a note. Tests then act on the content view and check the
 * popover, the settings or the controller's layout.
 */
#include "CommentaryFixture.h"
#include "DodozadAre/RailTextView.h"
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/RefPreviewContent.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "app/popovers/TopicListPopover.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/scripture/ScripturePopoverPresenter.h"
#include "corpus/ApparatusStore.h"
#include "platform/Popover.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

namespace panestest {
namespace {

using app::CommentaryPopoverPresenter;
using app::CommentaryPopoverView;
using Kind = CommentaryPopoverView::Mode::Kind;
using Behavior = platform::Popover::Behavior;

// The two sections of "sized" stand on either side of the limit of 24 chips: 24 verses fit
// exactly, while 25 leave "+1 more". Their last column is the order, so "Twenty-five" with 0 comes
// before "Twenty-four" with 1, although it is inserted later. "single" gets no section at all,
// which gives the empty outline.
const char* kChainTopics = R"SQL(
INSERT INTO topics VALUES (45001001, 'single', 'Single', 1, NULL);
INSERT INTO topic_sections
 SELECT 'sized', 'nave', 'Twenty-four', group_concat(45001000 + v), 1 FROM
  (WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 24) SELECT v FROM n);
INSERT INTO topic_sections
 SELECT 'sized', 'torrey', 'Twenty-five', group_concat(45001000 + v), 0 FROM
  (WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 25) SELECT v FROM n);
INSERT INTO topics VALUES (45001002, 'sized', 'Sized', 2, NULL), (45001003, 'sized', 'Sized', 2, NULL);
)SQL";

// Adds the topic rows, a reading pane on Romans 1:1 and a widget to hang popovers on.
struct PopoverTest : CommentaryTest {
    QWidget anchor;
    void SetUp() override {
        CommentaryTest::SetUp();
        testsupport::runSQL(resources.path() + "/apparatus.sqlite", kChainTopics);
        // Replaces the registry made by the base SetUp, so that the apparatus is opened with the
        // topic rows already in it.
        stores = std::make_unique<desk::StoreRegistry>(false);
        const Pane p = pane({tab(TabKind::scripture, "45001001")});
        show(LayoutNode(p), {900, 600});
        anchor.resize(300, 200);
        anchor.show();
        anchor.activateWindow();
    }
    void TearDown() override {
        // Closed while the controller and the stores still exist, since the shared presenters
        // outlive the fixture.
        for (platform::Popover* p :
             {CommentaryPopoverPresenter::shared().popover(), app::TopicPopoverPresenter::shared().popover(),
              app::TopicListPresenter::shared().popover(), app::RefPreviewPresenter::shared().popover()})
            p->close();
        // A commentator stored by one test would otherwise decide what the next one's peek opens
        // on.
        settings().remove("commentary.lastSource");
        CommentaryTest::TearDown();
    }
    // Needs an existing commentary store, as the pointer is dereferenced. The view returned is the
    // one the presenter holds after this call, so read it before presenting again.
    CommentaryPopoverView* present(std::int64_t book, std::int64_t chapter, std::int64_t verse, Kind kind) {
        CommentaryPopoverPresenter::shared().show(book, chapter, verse, *controller, *stores->commentary(),
                                                  kind, &anchor, QRect(10, 10, 12, 12),
                                                  platform::Settings::standard());
        return CommentaryPopoverPresenter::shared().content();
    }
};

TEST_F(PopoverTest, OneCommentatorPeeksWithoutAMenuAndHubsWithoutChips) {
    CommentaryPopoverView* peek = present(43, 3, 16, Kind::peek);
    ASSERT_NE(peek, nullptr);
    // A peek is titled in the singular and a hub in the plural; other tests use the title to tell
    // which of the two is shown.
    EXPECT_EQ(peek->titleText(), QString::fromUtf8("Commentary — John 3:16"));
    // With a single commentator on the verse there is nothing to choose, so the peek has no menu
    // and the hub below has neither chips nor a comparison button.
    EXPECT_EQ(peek->commentatorMenu(), nullptr);
    EXPECT_EQ(peek->shownSections().size(), 1);
    EXPECT_TRUE(CommentaryPopoverPresenter::shared().popover()->isShown());

    CommentaryPopoverView* hub = present(43, 3, 16, Kind::hub);
    EXPECT_EQ(hub->titleText(), QString::fromUtf8("Commentaries — John 3:16"));
    EXPECT_TRUE(hub->chipTitles().isEmpty());
    EXPECT_EQ(hub->sideBySideButton(), nullptr);
    const auto headings = hub->findChildren<QLabel*>("commentaryPopoverHeading");
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings.first()->text(), "MATTHEW HENRY'S CONCISE COMMENTARY");
    // The count sets commentators with a note on this verse against all in the database. The six
    // include the three that the fixture adds.
    EXPECT_EQ(hub->findChild<QLabel*>("commentaryPopoverCount")->text(), "1 of 6 comment here");

    // Genesis 50:26 has no note, and the hub says so in words instead of showing an empty body.
    CommentaryPopoverView* none = present(1, 50, 26, Kind::hub);
    EXPECT_EQ(none->bodyText(), "No commentator has a note on this verse.");
}

TEST_F(PopoverTest, AVerseNumberPeeksIntoTheCommentaryOpenedAtTheGesture) {
    // The commentary is looked up when a verse number is clicked, so a text built before the store
    // was ever opened still peeks into it.
    const app::ScripturePopoverPresenter popovers(
        {*controller, controller->layout().panes().first().id, platform::Settings::standard()});
    // Both gestures must be accepted before the test itself has asked the registry for the
    // commentary.
    ASSERT_TRUE(popovers.answers(app::ScripturePopoverPresenter::Gesture::versePeek));
    ASSERT_TRUE(popovers.answers(app::ScripturePopoverPresenter::Gesture::commentaryHub));
    auto* text = tree->findChild<DodozadAre::RailTextView*>();
    ASSERT_NE(text, nullptr);
    // Goes in where a gesture in the text would, with a verse reference and a rectangle plus its
    // widget, and lets the scripture presenter find the store and the mode.
    popovers.peekCommentary({45, 1, 17}, {QRectF(10, 10, 12, 12), text});
    ASSERT_NE(CommentaryPopoverPresenter::shared().content(), nullptr);
    EXPECT_EQ(CommentaryPopoverPresenter::shared().content()->titleText(),
              QString::fromUtf8("Commentary — Romans 1:17"));
    EXPECT_TRUE(CommentaryPopoverPresenter::shared().popover()->isShown());
    // The peek is still open here; the same shared popover changes over to the hub.
    popovers.showCommentaries({45, 1, 17}, {QRectF(10, 10, 12, 12), text});
    EXPECT_EQ(CommentaryPopoverPresenter::shared().content()->titleText(),
              QString::fromUtf8("Commentaries — Romans 1:17"));
}

TEST_F(PopoverTest, HubChipsNarrowAndSideBySideComparesEveryone) {
    CommentaryPopoverView* hub = present(45, 1, 17, Kind::hub);
    // The chips carry short names in the order of the sources, and brackets mark the selected one.
    // "[All]" takes place 0, so Treasury, the third source, is at index 3.
    EXPECT_EQ(hub->chipTitles(),
              (QStringList{"[All]", "Henry", "Scofield", "Treasury", "NT Notes", "Studies", "Gill"}));
    EXPECT_EQ(hub->shownSections().size(), 6);
    hub->selectSource("tdavid");
    EXPECT_EQ(hub->shownSections().size(), 1);
    EXPECT_EQ(hub->chipTitles().at(3), "[Treasury]");
    // Clearing the selection brings back all six sections, so narrowing does not discard the
    // others.
    hub->clearSelection();
    EXPECT_EQ(hub->shownSections().size(), 6);
    // One chip is selected again before the comparison, so that the list of six below proves the
    // chip does not limit it.
    hub->selectSource("gill");

    // Side by side opens every section's commentator in the companion pane, whatever the chip.
    const Pane reading = controller->layout().panes().first();
    // Makes the reading pane the active one, so that the comparison opens in a second pane and not
    // in this one.
    controller->setActivePaneID(reading.id);
    static_cast<QPushButton*>(hub->sideBySideButton())->click();
    settle();
    // A successful comparison closes the popover, unlike the call without a controller further
    // down.
    EXPECT_FALSE(CommentaryPopoverPresenter::shared().popover()->isShown());
    ASSERT_EQ(controller->layout().panes().size(), 2);
    const Pane other = controller->layout().panes().at(1);
    const TabDescriptor compare = *other.activeTabDescriptor();
    EXPECT_EQ(compare.kind, TabKind::commentary);
    // The IDs are joined by commas in the order of the chips, without the "All" entry. The verse
    // is stored beside them as a full ID, 45001017 for Romans 1:17.
    EXPECT_EQ(compare.state.value("compareSources"), "mhcc,scofield,tdavid,ntonly,partial,gill");
    EXPECT_EQ(compare.state.value("compareVerse"), "45001017");

    // Without the controller nothing happens and the popover stays.
    present(45, 1, 17, Kind::hub);
    CommentaryPopoverPresenter::shared().compareSideBySide(nullptr, 45001017, {"mhcc", "gill"});
    EXPECT_TRUE(CommentaryPopoverPresenter::shared().popover()->isShown());
    // Still the two panes from the first comparison.
    EXPECT_EQ(controller->layout().panes().size(), 2);
}

TEST_F(PopoverTest, PeekPrefersTheStoredCommentatorAndKeepsThePickPerVerse) {
    // No source with this ID is in the list, so the stored choice cannot be honoured and the peek
    // falls back to the first commentator with a note, Henry.
    settings().setValue("commentary.lastSource", "jfb");
    present(43, 3, 16, Kind::peek);  // another verse: no pick left from before
    CommentaryPopoverView* peek = present(45, 1, 17, Kind::peek);
    ASSERT_NE(peek->commentatorMenu(), nullptr);
    EXPECT_EQ(peek->commentatorMenu()->accessibleName(),
              QString::fromUtf8("Commentator — only those with a note here"));
    EXPECT_EQ(peek->shownSections().first().id, "mhcc");
    EXPECT_EQ(peek->commentatorMenu()->menu()->actions().first()->text(),
              QString::fromUtf8("✓ Matthew Henry's Concise Commentary"));
    // Choosing does two things at once: it shows the other note and stores the ID as the
    // preference for later peeks.
    peek->chooseCommentator("gill");
    EXPECT_EQ(settings().stringValue("commentary.lastSource"), "gill");
    EXPECT_EQ(peek->shownSections().first().id, "gill");

    // The pick is kept for the same verse, also in the hub; another verse drops it.
    EXPECT_EQ(present(45, 1, 17, Kind::hub)->selected(), "gill");
    EXPECT_EQ(present(45, 1, 17, Kind::hub)->shownSections().size(), 1);
    // No value means "All". The stored preference stays "gill", but a hub on a new verse does not
    // start from it.
    EXPECT_EQ(present(43, 3, 5, Kind::hub)->selected(), std::nullopt);

    // Henry's two notes on John 3:5 in one block, a blank line between them.
    const auto henry = desk::CommentaryPopoverState::section(stores->commentary()->sources().first(),
                                                             *stores->commentary(), 43003005);
    // The section is empty when the commentator has no note on the verse, hence the check before
    // it is dereferenced.
    ASSERT_TRUE(henry);
    EXPECT_TRUE(henry->text.contains("whole soul.\n\nBorn of water"));

    // Both widths fit a base of 460: 460 × 1.4 = 644, and 460 × 1.5 = 690, where 1.5 is 21 / 14.
    // So either argument alone can widen the popover.
    EXPECT_EQ(desk::CommentaryPopoverState::popoverWidth(1.4, 14), 644);
    EXPECT_EQ(desk::CommentaryPopoverState::popoverWidth(1.0, 21), 690);
    settings().setValue("uiTextScale", "extraLarge");
    // The stored text size reaches the real popover: it gets the same 644 as the scale of 1.4
    // above.
    EXPECT_EQ(present(45, 1, 17, Kind::peek)->width(), 644);
    // Removed here because TearDown clears only the stored commentator.
    settings().remove("uiTextScale");
}

TEST_F(PopoverTest, VerseLinksKeepThePopoverOpenUntilThePreviewCloses) {
    CommentaryPopoverView* peek = present(45, 1, 17, Kind::peek);
    platform::Popover* popover = CommentaryPopoverPresenter::shared().popover();
    // The starting state. The behavior changes only while a verse preview is open, so that using
    // the preview does not dismiss the note beneath it.
    EXPECT_EQ(popover->behavior(), Behavior::transient);
    // A host that is not a number is refused, and a refused link must leave the behavior as it
    // was.
    EXPECT_FALSE(peek->handleURL("verse://abc"));
    EXPECT_EQ(popover->behavior(), Behavior::transient);
    EXPECT_TRUE(peek->handleURL("verse://43003016"));
    EXPECT_EQ(popover->behavior(), Behavior::applicationDefined);
    EXPECT_TRUE(popover->isShown());
    ASSERT_NE(app::VersePopoverContent::shared().content(), nullptr);
    // Closing the preview is what hands the popover back to its normal behavior; nothing else is
    // called in between.
    app::VersePopoverContent::shared().popover()->close();
    EXPECT_EQ(popover->behavior(), Behavior::transient);

    const CommentaryPopoverView::Section section{"s", "Scofield", "Scofield",
                                                 "By [faith](verse://45001017) **alone**."};
    // The citation is plain prose inside a quote block: the link shrinks to its label, the bold
    // marks go, and each line starts with "> ".
    EXPECT_EQ(desk::CommentaryPopoverState::citeBlock(section, "Romans 1:17"),
              "> [!cite] Scofield on Romans 1:17\n> By faith alone.");
}

// Clicked in the note itself (not handed to the handler): the preview opens and the popover stays.
TEST_F(PopoverTest, ClickingAVerseLinkInTheNotePreviewsIt) {
    // Selects Scofield, whose note on this verse holds the link that is clicked below.
    settings().setValue("commentary.lastSource", "scofield");
    CommentaryPopoverView* peek = present(45, 1, 17, Kind::peek);
    ASSERT_NE(peek, nullptr);
    // Lets pending layout work finish, since the click is aimed by the position of the text on
    // screen.
    QCoreApplication::processEvents();
    auto& preview = app::VersePopoverContent::shared();
    // The preview is shared too. Left open by an earlier test, it would satisfy the wait below
    // before the click had done anything.
    if (preview.popover()->isShown()) preview.popover()->close();
    QTextBrowser* note = nullptr;
    // The peek may hold more than one text browser, so the note is found by a word in it.
    for (auto* prose : peek->findChildren<QTextBrowser*>())
        if (prose->toPlainText().contains("faith")) note = prose;
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(clickLink(note, "verse://45001017"));
    // Polls for up to two seconds instead of expecting the preview to be open as soon as the click
    // returns.
    ASSERT_TRUE(testsupport::waitUntil([&] { return preview.popover()->isShown(); }, 2000));
    ASSERT_NE(preview.content(), nullptr);
    EXPECT_EQ(preview.content()->label(), "Romans 1:17");
    EXPECT_TRUE(CommentaryPopoverPresenter::shared().popover()->isShown());
    EXPECT_EQ(CommentaryPopoverPresenter::shared().popover()->behavior(), Behavior::applicationDefined);
    // This preview is not among the popovers that TearDown closes.
    preview.popover()->close();
}

TEST_F(PopoverTest, ChainPopoverOutlineCountsAndActions) {
    const corpus::ApparatusStore* apparatus = stores->apparatus();
    QList<std::int64_t> navigated;
    QStringList opened, followed;
    // The callbacks only record their arguments, so each check below shows which action ran and
    // with what.
    app::TopicChainPopover::Actions actions{[&](std::int64_t id) { navigated << id; },
                                            [&](const QString& id) { opened << id; },
                                            [&](const QString& id, const QString& name, std::int64_t v) {
                                                // Joins the three arguments into one string, so that
                                                // one comparison covers them all: "sized", "Sized"
                                                // and 45001002 give "sizedSized45001002".
                                                followed << id + name + QString::number(v);
                                            }};
    auto& presenter = app::TopicPopoverPresenter::shared();
    presenter.show("sized", "Sized", 45001002, apparatus, reader->store(), actions, &anchor,
                   platform::Settings::standard());
    app::TopicChainPopover* chain = presenter.content();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->linkCountText(), "2 links");
    const auto sections = chain->shownSections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0).label, "Twenty-five");  // the store's order
    EXPECT_EQ(sections.at(0).chips.size(), 24);
    // 25 verses less the 24 chips drawn leave one. The section with exactly 24 has an empty text
    // here.
    EXPECT_EQ(sections.at(0).more, "+1 more");
    EXPECT_EQ(sections.at(1).chips.size(), 24);
    EXPECT_EQ(sections.at(1).more, "");
    EXPECT_EQ(sections.at(1).chips.first(), "Rom 1:1");
    EXPECT_EQ(chain->findChild<QPushButton*>("topicChainFollow")->toolTip(),
              QString::fromUtf8("Pin this thread — Ctrl+← and Ctrl+→ walk its links"));

    // A chip keeps the chain open; "Open in Reader" closes both, then navigates.
    chain->findChildren<app::RefChip*>().first()->click();
    EXPECT_EQ(presenter.popover()->behavior(), Behavior::applicationDefined);
    EXPECT_TRUE(presenter.popover()->isShown());
    app::RefPreviewContent* preview = app::RefPreviewPresenter::shared().content();
    ASSERT_NE(preview, nullptr);
    preview->findChild<QPushButton*>()->click();
    EXPECT_EQ(navigated, QList<std::int64_t>{45001001});
    EXPECT_FALSE(presenter.popover()->isShown());
    // Closing also resets the behavior, so the next chain does not open stuck in the state of the
    // last one.
    EXPECT_EQ(presenter.popover()->behavior(), Behavior::transient);

    // Shown anew before each button, because every action closes the popover.
    presenter.show("sized", "Sized", 45001002, apparatus, reader->store(), actions, &anchor,
                   platform::Settings::standard());
    presenter.content()->findChild<QPushButton*>("topicChainFollow")->click();
    EXPECT_EQ(followed, QStringList{"sizedSized45001002"});
    EXPECT_FALSE(presenter.popover()->isShown());
    presenter.show("sized", "Sized", 45001002, apparatus, reader->store(), actions, &anchor,
                   platform::Settings::standard());
    presenter.content()->findChild<QPushButton*>("topicChainOpen")->click();
    EXPECT_EQ(opened, QStringList{"sized"});
    // Without a presenter the wrappers still forward.
    app::TopicPopoverPresenter::closeThenOpenIndex(nullptr, actions.onOpenIndex)("x");
    EXPECT_EQ(opened.last(), "x");

    presenter.show("single", "Single", 45001001, apparatus, reader->store(), actions, &anchor,
                   platform::Settings::standard());
    EXPECT_EQ(presenter.content()->linkCountText(), "1 link");
    // The name alone heads the popover: the identifier ("single") is not drawn beside it.
    for (QLabel* label : presenter.content()->findChildren<QLabel*>()) EXPECT_NE(label->text(), "single");
    // This topic has a link but no section, so the popover opens with an empty outline.
    EXPECT_TRUE(presenter.content()->shownSections().isEmpty());

    // Each figure is a base times 1.4: 430 gives 602, 280 gives 392 and 220 gives 308.
    EXPECT_EQ(app::TopicChainPopover::popoverWidth(1.4), 602);
    EXPECT_EQ(app::TopicChainPopover::outlineMaxHeight(1.4), 392);
    EXPECT_EQ(app::TopicListPopover::popoverWidth(1.4), 308);
}

TEST_F(PopoverTest, ListPickReopensTheChainAtTheSameTagUnlessTheTagIsGone) {
    auto& list = app::TopicListPresenter::shared();
    QStringList picked;
    const QList<app::MarginTopic> topics{{"love", "Love"}, {"sized", "Sized"}};
    // The topics come from the caller; the canon is passed to name the verse in the header, where
    // 45001002 reads "Rom 1:2".
    list.show(
        45001002, topics, reader->store().canon(), &anchor,
        [&](const app::MarginTopic& t, QWidget* at) {
            picked << t.id;
            // The callback receives the widget the list was opened on, so a chain opened from it
            // appears at the same tag.
            EXPECT_EQ(at, &anchor);
        },
        platform::Settings::standard());
    ASSERT_NE(list.content(), nullptr);
    EXPECT_EQ(list.content()->findChild<QLabel*>("topicListHeader")->text(),
              QString::fromUtf8("Rom 1:2 — topics"));
    EXPECT_EQ(list.content()->rows().size(), 2);
    EXPECT_EQ(list.content()->rows().first()->cursor().shape(), Qt::PointingHandCursor);
    // Rows count from 0, so this is "Sized".
    list.content()->pick(1);
    // Events are run before the checks, so a pick passed on only after the list has closed still
    // counts.
    QCoreApplication::processEvents();
    EXPECT_EQ(picked, QStringList{"sized"});
    EXPECT_FALSE(list.popover()->isShown());

    // The callback is made while the widget lives and called after it is deleted. It has to notice
    // the loss and drop the pick, since passing the widget on would hand out a dangling pointer;
    // the unchanged list proves it.
    auto* gone = new QWidget;
    const auto pick = app::TopicListPresenter::closeThenPick(
        &list, gone, [&](const app::MarginTopic& t, QWidget*) { picked << t.id; });
    delete gone;
    pick({"love", "Love"});
    EXPECT_EQ(picked, QStringList{"sized"});
}

}  // namespace
}  // namespace panestest
