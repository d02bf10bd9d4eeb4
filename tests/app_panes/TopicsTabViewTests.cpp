/*
 * Shows panes holding a topics tab and checks its list, filter, detail view and links into the
 * reader. The fixture adds rows to the SQLite file and then makes a new store registry, so a test
 * starts with known topics. A test builds a pane, passes it to show(), acts through the widgets or
 * the controller, and calls settle() before reading results that arrive through the layout. The
 * tab's view is made again on a tab switch, so body() has to be asked afresh after one. Verse
 * numbers hold book, chapter and verse: 45001016 is book 45, chapter 1, verse 16.
 */
#include "PanesFixture.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "app/topics/TopicDetailView.h"
#include "app/topics/TopicsTabView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace panestest {
namespace {

using app::TopicDetailView;
using app::TopicsTabView;

// Topics with "grace" in several letter cases, names with spaces, and a thread of 40 links.
const char* kExtraTopics = R"SQL(
INSERT INTO topics VALUES
 (45001016, 'grace', 'Grace', 3, NULL),
 (45001017, 'growth-in-grace', 'Growth in GRACE', 1, NULL),
 (40005003, 'disgrace', 'disgrace', 1, NULL),
 (45001001, 'graves', 'Graves', 1, NULL);
INSERT INTO topics WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 40)
 SELECT 45001000 + v, 'long-thread', 'Long thread', 40, NULL FROM n;
)SQL";

struct TopicsTest : PanesTest {
    // The base class comes first because it provides the resources folder. The registry is
    // replaced after the insert, so the stores used by the tests are opened on a file that already
    // holds the extra rows.
    void SetUp() override {
        PanesTest::SetUp();
        testsupport::runSQL(resources.path() + "/apparatus.sqlite", kExtraTopics);
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    // Gives null when the pane's front tab is of another kind, because the cast fails.
    // ComingBackToTheTabShowsTheTopicItShowed relies on that to prove that the view has gone.
    TopicsTabView* body(const Pane& p) { return qobject_cast<TopicsTabView*>(view(p)->body()); }
    static QStringList names(const QList<corpus::TopicSummary>& topics) {
        QStringList out;
        for (const auto& t : topics) out.append(t.name);
        return out;
    }
};

TEST_F(TopicsTest, FilterKeepsStoreOrderInAnyCaseAndIsNotTrimmed) {
    const Pane p = pane({tab(TabKind::topics)});
    show(LayoutNode(p));
    TopicsTabView* topics = body(p);
    ASSERT_NE(topics, nullptr);
    // Five of the eight names come from kExtraTopics and the others from the base fixture.
    // Lower-case "disgrace" stands between "Angels" and "Grace", so the order ignores letter case.
    const QStringList all = names(topics->shownTopics());
    EXPECT_EQ(all, (QStringList{"Angels", "disgrace", "Grace", "Graves", "Growth in GRACE", "Long thread",
                                "Love", "new birth"}));
    // A lone space finds the three names that contain one. "grace " finds nothing, since no name
    // has a space after that word; a trimmed query would give three rows. The empty query comes
    // last to show that the full list returns.
    const struct {
        const char* query;
        QStringList shown;
    } cases[] = {
        {"grace", {"disgrace", "Grace", "Growth in GRACE"}},
        {"GrAcE", {"disgrace", "Grace", "Growth in GRACE"}},
        {" ", {"Growth in GRACE", "Long thread", "new birth"}},
        {"grace ", {}},
        {"", all},
    };
    for (const auto& c : cases) {
        topics->filterField()->setText(c.query);
        EXPECT_EQ(names(topics->shownTopics()), c.shown) << c.query;
        // The list's model is counted too, so that the rows on screen cannot drift from what
        // shownTopics() reports.
        EXPECT_EQ(topics->list()->model()->rowCount(), c.shown.size());
    }
}

TEST_F(TopicsTest, SelectionFollowsThePositionAndSurvivesTheFilter) {
    const Pane p = pane({tab(TabKind::topics, "love")});
    show(LayoutNode(p));
    ASSERT_NE(body(p)->detail(), nullptr);
    EXPECT_EQ(body(p)->detail()->topic().name, "Love");

    // Hidden by the filter, still shown.
    body(p)->filterField()->setText("grace");
    settle();
    ASSERT_NE(body(p)->detail(), nullptr);
    EXPECT_EQ(body(p)->detail()->topic().id, "love");

    // Clicking a row selects it; "Open in Topics" for another topic switches.
    body(p)->filterField()->clear();
    auto* list = body(p)->list();
    // Row 0 is "Angels" because the filter was cleared first; under "grace" it would be
    // "disgrace". The selection changes at once, while openTopic() below goes through the
    // controller and needs settle().
    list->setCurrentIndex(list->model()->index(0, 0));
    EXPECT_EQ(body(p)->selectedID(), "angels");
    controller->opener().openTopic("new-birth", p.id);
    settle();
    EXPECT_EQ(body(p)->selectedID(), "new-birth");
    // Reopening the same topic after clicking another row changes nothing: the position is the same.
    list->setCurrentIndex(list->model()->index(0, 0));
    controller->opener().openTopic("new-birth", p.id);
    settle();
    EXPECT_EQ(body(p)->selectedID(), "angels");
}

TEST_F(TopicsTest, PlaceholdersWithoutATopicOrAStore) {
    const Pane p = pane({tab(TabKind::topics, "no-such-topic")});
    show(LayoutNode(p));
    // An unknown topic id leaves the detail null and the placeholder in its place, with the list
    // still filled: the summary counts the same eight topics as the filter test.
    EXPECT_EQ(body(p)->detail(), nullptr);
    auto* summary = body(p)->placeholder()->findChild<QLabel*>("topicsSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), "8 topical threads — Torrey's and Nave's");
    EXPECT_TRUE(body(p)->placeholder()->isVisible());

    QFile::remove(resources.path() + "/apparatus.sqlite");
    // A connection that is already open could go on reading the deleted file, so the registry is
    // made again. The controller is dropped as well, before show() builds the desk over the new
    // stores.
    stores = std::make_unique<desk::StoreRegistry>(false);
    controller.reset();
    show(LayoutNode(p));
    EXPECT_TRUE(body(p)->shownTopics().isEmpty());
    EXPECT_EQ(body(p)->detail(), nullptr);
    EXPECT_EQ(body(p)->placeholder()->findChild<QLabel*>("topicsSummary")->text(), "0 topical threads");
}

TEST_F(TopicsTest, DetailShowsTorreyThenNaveThenTheThread) {
    const Pane p = pane({tab(TabKind::topics, "love")});
    show(LayoutNode(p));
    TopicDetailView* detail = body(p)->detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->headings(),
              (QStringList{"TORREY'S OUTLINE", "NAVE'S TOPICAL", "THE THREAD — CANONICAL ORDER"}));
    EXPECT_EQ(detail->findChild<QLabel*>("topicLinkCount")->text(), "4 thread links");
    // The chips are gathered from the whole detail view and tested by membership, so their order
    // is not checked here.
    QStringList chips;
    for (auto* chip : detail->findChildren<app::RefChip*>()) chips.append(chip->label());
    EXPECT_TRUE(chips.contains("Gen 1:1"));
    EXPECT_TRUE(chips.contains("John 3:16"));

    controller->opener().openTopic("angels", p.id);
    settle();
    // "Angels" has no outline from either source, and the headings of those sections are left out
    // instead of standing empty. The detail is fetched again because another topic is now shown.
    EXPECT_EQ(body(p)->detail()->headings(), QStringList{"THE THREAD — CANONICAL ORDER"});
}

// The header reads as a title: the name once (the identifier is only its slug), and the count
// in the singular for one link.
TEST_F(TopicsTest, HeaderShowsTheNameWithoutItsIdentifier) {
    struct Case {
        const char* id;
        const char* name;
        const char* links;
    };
    for (const Case& c :
         {Case{"love", "Love", "4 thread links"}, Case{"disgrace", "disgrace", "1 thread link"},
          Case{"long-thread", "Long thread", "40 thread links"}}) {
        const Pane p = pane({tab(TabKind::topics, c.id)});
        show(LayoutNode(p));
        TopicDetailView* detail = body(p)->detail();
        ASSERT_NE(detail, nullptr) << c.id;
        // Visible labels are compared as whole texts. Section headings are left out, so the name
        // has to appear exactly once among the remaining labels.
        QStringList shown;
        for (QLabel* label : detail->findChildren<QLabel*>())
            if (label->isVisible() && label->objectName() != "topicHeading") shown << label->text();
        EXPECT_EQ(shown.count(c.name), 1) << c.id << shown.join('|').toStdString();
        // Letter case counts in this comparison: "love" differs from "Love" and must be absent,
        // while "disgrace" is both id and name and so cannot be.
        if (QString(c.id) != QString(c.name)) {
            EXPECT_FALSE(shown.contains(c.id)) << c.id;
        }
        EXPECT_TRUE(shown.contains(c.links)) << c.id << shown.join('|').toStdString();
    }
}

TEST_F(TopicsTest, SizesFollowTheReadingSize) {
    // The numbers fit fixed shares of the reading size: 0.86 for section labels and 0.75 for
    // chips. A size of 14 gives 12.04 and 10.5, and 20 gives 17.2 and 15.
    EXPECT_DOUBLE_EQ(TopicDetailView::sectionLabelSize(settings()), 12.04);
    EXPECT_DOUBLE_EQ(TopicDetailView::chipSize(settings()), 10.5);
    settings().setValue("bodySize", 20.0);
    EXPECT_DOUBLE_EQ(TopicDetailView::sectionLabelSize(settings()), 17.2);
    EXPECT_DOUBLE_EQ(TopicDetailView::chipSize(settings()), 15);
}

// Following takes the reader to the first link at once, in the pane's own scripture tab, which
// comes to the front; the first step onward goes to the second link, not the first.
TEST_F(TopicsTest, FollowThreadGoesToTheFirstLink) {
    const Pane p = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::topics, "long-thread")}, 1);
    show(LayoutNode(p));
    const qsizetype historyBefore = controller->history().backStack().size();
    body(p)->detail()->followButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->threads().followedChain().has_value(); }));
    settle();
    const auto& followed = controller->threads().followedChain();
    EXPECT_EQ(followed->topicID, "long-thread");
    EXPECT_EQ(followed->chain.size(), 40);
    EXPECT_EQ(followed->index, 0);
    // The chain runs from 45001001 to 45001040 with an index that starts at 0, so following lands
    // on verse 1 and a single step on 45001002.
    EXPECT_EQ(controller->visibleVerseID(), 45001001);
    EXPECT_EQ(std::pair(reader->bookNum(), reader->chapterNum()),
              (std::pair<std::int64_t, std::int64_t>(45, 1)));
    EXPECT_EQ(controller->layout().pane(p.id)->activeTab, 0);
    // Following adds a single history entry, so one step back returns to where the reader was.
    EXPECT_EQ(controller->history().backStack().size(), historyBefore + 1);

    controller->threads().stepChain(+1);
    settle();
    EXPECT_EQ(controller->threads().followedChain()->index, 1);
    EXPECT_EQ(controller->visibleVerseID(), 45001002);
}

// The tab's view is made again when the reader comes back to it: it shows the topic it showed, a
// row chosen as much as a topic opened into it, until another view opens a topic there.
TEST_F(TopicsTest, ComingBackToTheTabShowsTheTopicItShowed) {
    const Pane p = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::topics, "love")}, 1);
    show(LayoutNode(p));
    // Leaves the topics tab and returns to it. The null check in the middle proves that the view
    // was dropped, so what shows afterwards was restored and did not merely stay alive. Pointers
    // taken before a call must not be used after it.
    const auto away = [&] {
        controller->selectTab(0, p.id);
        settle();
        ASSERT_EQ(body(p), nullptr);
        controller->selectTab(1, p.id);
        settle();
    };
    away();
    ASSERT_NE(body(p)->detail(), nullptr);
    EXPECT_EQ(body(p)->detail()->topic().id, "love");

    auto* list = body(p)->list();
    list->setCurrentIndex(list->model()->index(0, 0));
    EXPECT_EQ(body(p)->selectedID(), "angels");
    away();
    EXPECT_EQ(body(p)->selectedID(), "angels");
    ASSERT_NE(body(p)->detail(), nullptr);
    EXPECT_EQ(body(p)->detail()->topic().id, "angels");
    EXPECT_TRUE(body(p)->list()->selectionModel()->isSelected(body(p)->list()->model()->index(0, 0)));

    // Opened from elsewhere while the tab is behind: the opened topic wins over the one kept.
    controller->selectTab(0, p.id);
    settle();
    controller->opener().openTopic("new-birth", p.id);
    settle();
    EXPECT_EQ(body(p)->selectedID(), "new-birth");
    // A second round trip shows that the opened topic has also replaced the remembered "angels".
    away();
    EXPECT_EQ(body(p)->selectedID(), "new-birth");
}

TEST_F(TopicsTest, OpenInReaderActivatesTheTopicsPaneAndMovesTheReader) {
    const Pane scripture = pane({tab(TabKind::scripture, "43003016")});
    const Pane topics = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::topics, "grace")}, 1);
    show(split(LayoutNode(scripture), LayoutNode(topics)));
    // The other pane is made active first, so the later check on activePaneID() can pass only if
    // opening the link moves the activity to the pane that holds the chip.
    controller->setActivePaneID(scripture.id);
    settle();
    auto* chip = body(topics)->detail()->findChild<app::RefChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->label(), "Rom 1:16");
    chip->click();
    auto& presenter = app::RefPreviewPresenter::shared();
    ASSERT_NE(presenter.content(), nullptr);
    EXPECT_TRUE(presenter.content()->text().startsWith("For I am not ashamed"));
    presenter.content()->openButton()->click();
    settle();
    EXPECT_EQ(controller->activePaneID(), topics.id);
    EXPECT_EQ(reader->bookNum(), 45);
    EXPECT_EQ(reader->chapterNum(), 1);
    EXPECT_FALSE(controller->history().backStack().isEmpty());
}

}  // namespace
}  // namespace panestest
