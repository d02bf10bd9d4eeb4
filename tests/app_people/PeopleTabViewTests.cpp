// The people tab drawn offscreen over the fixtures: what the detail, the list and the timeline
// show, and the tab in the pane tree following the desk's positions.
#include "PeopleFixture.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/people/PeopleTabBody.h"
#include "app/people/PeopleTabView.h"
#include "layout_model/Layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using app::PeopleTabView;
using desk::PeopleModel;
using layout_model::TabDescriptor;
using layout_model::TabKind;
using peopletest::PeopleTest;

// Drives one PeopleTabView against the fixture's controller and settings, then reads back what it
// shows as plain text lists and as child widgets found by object name. Most tests build the view
// with show(), move it on with setTab() or clicks, and flush deferred deletions before reading, so
// widgets of the previous selection are not counted. Clicks that move the reader or change the
// desk's layout are awaited with waitUntil. The last test leaves the view null and reaches its tab
// through a LayoutTreeView instead.
struct PeopleViewTest : PeopleTest {
    std::unique_ptr<PeopleTabView> view;
    void TearDown() override {
        // The view was built on *controller, so it has to go before the base fixture takes its own
        // state down.
        view.reset();
        PeopleTest::TearDown();
    }
    // The position is the text a people tab stores, such as "person:6" or "place:2"; nullopt means
    // nothing is selected. A second call destroys the earlier view, so references from the first
    // call dangle.
    PeopleTabView& show(std::optional<QString> position) {
        view = std::make_unique<PeopleTabView>(*controller, settings(), QUuid::createUuid(),
                                               TabDescriptor::make(TabKind::people, {}, position));
        view->resize(900, 600);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
    // Gives null when no child has the name, so a test that isn't sure of the button asserts it
    // before use.
    QPushButton* button(const QString& name) { return view->findChild<QPushButton*>(name); }
    // Counts rows by the prefix of their object name. A button without the "deleted" property
    // yields an invalid QVariant, which reads as false, so it counts.
    int verseRows() {
        int n = 0;
        for (QPushButton* b : view->findChildren<QPushButton*>())
            if (b->objectName().startsWith("peopleVerse.") && !b->property("deleted").toBool()) ++n;
        return n;
    }
};

TEST_F(PeopleViewTest, PersonDetailShowsFactsAndTheFirst80Verses) {
    PeopleTabView& v = show("person:6");
    // Outside a running event loop, processEvents() leaves deleteLater() requests pending; sending
    // them by hand keeps discarded widgets out of findChildren().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v.listTitles().size(), 8);
    const QStringList texts = v.detailTexts();
    EXPECT_TRUE(texts.contains("Many"));
    EXPECT_TRUE(texts.contains("Mentions"));
    EXPECT_TRUE(texts.contains("250 verses"));  // all of them, though 200 are read and 80 shown
    // The rest is taken from the full count: 250 - 80 = 170. Reckoned from the 200 verses read it
    // would wrongly be 120.
    EXPECT_TRUE(texts.contains("…and 170 more"));
    EXPECT_FALSE(texts.contains("Born"));
    EXPECT_EQ(verseRows(), 80);
    ASSERT_TRUE(button("traceOnAtlas"));
    EXPECT_TRUE(button("traceOnAtlas")->isEnabled());
    EXPECT_EQ(button("traceOnAtlas")->toolTip(), "Chart this person's movements on the atlas");
    ASSERT_TRUE(button("peopleStudyNote"));
    EXPECT_EQ(button("peopleStudyNote")->text(), "Study Note");
    EXPECT_FALSE(button("peopleStudyNote")->isEnabled());  // no vault folder

    v.setTab(TabDescriptor::make(TabKind::people, {}, QString("person:2")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList jesus = v.detailTexts();
    EXPECT_TRUE(jesus.contains("Jesus of Nazareth"));
    EXPECT_TRUE(jesus.contains("-4 Bethlehem"));
    EXPECT_TRUE(jesus.contains("30 Jerusalem"));
    EXPECT_TRUE(jesus.contains("3 verses"));
    EXPECT_TRUE(jesus.contains("John 3:16"));
    // Three verses fit under the limit of 80, so the line for the remainder is left out, not shown
    // with a zero.
    EXPECT_FALSE(jesus.contains("…and 0 more"));

    // A verse row moves the reader (after the click has returned).
    controller->navigator().navigate(1, 1, 1, false);
    // The name ends in the verse ID, book * 1000000 + chapter * 1000 + verse: 43003016 is John
    // 3:16. The reader was put on Genesis 1:1 first, so arriving there proves the click did it.
    button("peopleVerse.43003016")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->navigator().currentVerseID() == 43003016; }));
}

TEST_F(PeopleViewTest, AFactThatWrapsGetsTheHeightItsLinesNeed) {
    // A fact's label once got a narrow width of its own guessing in a wide pane, wrapped there and was
    // cut to one line ("Born 1997 BC Ur of the / Chaldees"): it must take the column and hold its lines.
    testsupport::runSQL(resources.path() + "/apparatus.sqlite",
                        "UPDATE people SET birth_year = '-1997', death_year = '-1821', "
                        "birth_place = 'Ur of the Chaldees' WHERE id = 3");
    // The row is changed before the view exists, so its first reading of person 3 already has the
    // long birthplace.
    PeopleTabView& v = show("person:3");
    // At 900 the whole text must fit on one line, so the width is checked too; at 360 it may wrap
    // and only the height counts.
    for (const int width : {900, 360}) {
        v.resize(width, 600);
        QCoreApplication::processEvents();
        QLabel* born = nullptr;
        for (QLabel* l : v.findChildren<QLabel*>())
            if (l->text().contains("Chaldees") && l->isVisible()) born = l;
        ASSERT_TRUE(born) << width;
        EXPECT_GE(born->height(), born->heightForWidth(born->width())) << width;
        if (width == 900) {
            EXPECT_GE(born->width(), born->fontMetrics().horizontalAdvance(born->text()));
        }
    }
}

TEST_F(PeopleViewTest, PlaceDetailAndEmptyStates) {
    PeopleTabView& v = show(std::nullopt);
    EXPECT_EQ(v.searchPlaceholder(), "Search people");
    EXPECT_TRUE(v.detailTexts().contains("Select a person"));
    // A place position also switches the tab from people to places, as the new placeholder shows,
    // with no mode button pressed.
    v.setTab(TabDescriptor::make(TabKind::people, {}, QString("place:2")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v.searchPlaceholder(), "Search places");
    // Ordered by name, not by ID: Aenon is place 2 and Jerusalem place 1.
    EXPECT_EQ(v.listTitles(), (QStringList{"Aenon", "Jerusalem", "Judaea"}));
    QStringList texts = v.detailTexts();
    EXPECT_TRUE(texts.contains("Aenon"));
    EXPECT_TRUE(texts.contains("1 mentions"));
    EXPECT_FALSE(v.findChild<QWidget*>("placeCoordinates"));
    v.setTab(TabDescriptor::make(TabKind::people, {}, QString("place:1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.detailTexts().contains("31.78° N, 35.23° E"));
    // The atlas knows Jerusalem: it can be shown there; Aenon, without coordinates, cannot.
    auto* atlas = v.findChild<QPushButton*>("showOnAtlas");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->isEnabled());
    atlas->click();
    // The request shows up in the layout, as a map tab whose "showPlace" starts with the place's
    // ID and a dot. The dot keeps place 10 or 12 from passing for place 1.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const layout_model::Pane& pane : controller->layout().panes())
            for (const TabDescriptor& tab : pane.tabs)
                if (tab.kind == TabKind::map && tab.state.value("showPlace").startsWith("1.")) return true;
        return false;
    }));
    v.setTab(TabDescriptor::make(TabKind::people, {}, QString("place:2")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looked up again because the earlier pointer belongs to Jerusalem's detail. Aenon keeps the
    // button, but disabled.
    EXPECT_FALSE(v.findChild<QPushButton*>("showOnAtlas")->isEnabled());
}

TEST_F(PeopleViewTest, TimelineAndBackKeepTheSelection) {
    controller->navigator().navigate(1, 1, 1, false);
    PeopleTabView& v = show("person:2");
    button("peopleMode.Timeline")->click();
    EXPECT_TRUE(v.showsTimeline());
    EXPECT_FALSE(v.findChild<QLineEdit*>("peopleSearch")->isVisible());
    const QStringList rows = v.timelineTexts();
    // The reader's chapter is marked; every chapter is listed, the undated ones with a dash.
    EXPECT_EQ(rows.mid(0, 8), (QStringList{"Genesis — chapter dating (Theographic)", "▸", "Chapter 1",
                                           "4004 BC", "Chapter 2", "—", "Chapter 3", "—"}));
    // Genesis has 50 chapters and two of them, 1 and 5, carry a year here, which leaves 48 dashes.
    EXPECT_EQ(rows.count("—"), 48);
    EXPECT_EQ(rows.last(), "—");
    EXPECT_EQ(rows.at(rows.size() - 2), "Chapter 50");
    controller->navigator().navigate(1, 5, 1, false);
    // Twelve entries: the heading, a title and a year for each of five chapters, and the marker,
    // which is an entry of its own before the current chapter.
    EXPECT_EQ(v.timelineTexts().mid(0, 12),
              (QStringList{"Genesis — chapter dating (Theographic)", "Chapter 1", "4004 BC", "Chapter 2", "—",
                           "Chapter 3", "—", "Chapter 4", "—", "▸", "Chapter 5", "3000 BC"}));
    // The timeline follows the reader's book.
    controller->navigator().navigate(2, 1, 1, false);
    EXPECT_EQ(v.timelineTexts(),
              (QStringList{"Exodus — chapter dating (Theographic)", "No year data for this book."}));
    // Back to Genesis, since Exodus has no chapter rows to click. Row 5 then leads to the
    // chapter's first verse, 1005001.
    controller->navigator().navigate(1, 1, 1, false);
    button("timelineRow.5")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->navigator().currentVerseID() == 1005001; }));

    button("peopleMode.People")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(v.showsTimeline());
    EXPECT_EQ(v.model().selectedPerson()->id, 2);
    EXPECT_TRUE(v.detailTexts().contains("Jesus of Nazareth"));
}

TEST_F(PeopleViewTest, PeopleTabsInThePaneTreeFollowTheDesk) {
    const layout_model::Pane pane(QUuid::createUuid(), {TabDescriptor::make(TabKind::scripture, {}, {})}, 0);
    controller->replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
    // Declared in the test body, so the tree is destroyed before TearDown() touches the controller
    // it points to.
    app::LayoutTreeView tree(
        app::PaneEnvironment{controller.get(), &settings(), app::standardTabBodies(), {}});
    tree.resize(1000, 600);
    tree.show();
    // The first argument is a person's ID and the second a place's: this asks for place 1.
    controller->opener().openPersonOrPlace(std::nullopt, 1, pane.id);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        tree.renderNow();
        return qobject_cast<app::PeopleTabBody*>(tree.paneView(pane.id)->body()) != nullptr;
    }));
    auto* body = qobject_cast<app::PeopleTabBody*>(tree.paneView(pane.id)->body());
    ASSERT_TRUE(body->view());
    EXPECT_EQ(body->view()->model().selectedPlace()->name, "Jerusalem");
    controller->opener().openPersonOrPlace(4, std::nullopt, pane.id);
    // The body found above is used again without a new lookup, so this holds only while the second
    // request reuses the same tab.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        tree.renderNow();
        return body->view()->model().selectedPerson().has_value();
    }));
    EXPECT_EQ(body->view()->model().selectedPerson()->name, "Abraham");
    EXPECT_EQ(body->view()->model().mode(), PeopleModel::Mode::people);
}

}  // namespace
