// A person or place chosen among research results, on the real databases: it opens in the desk's
// people tab, or in a tab beside the research when the desk has none, never in a pane split off for
// it; the list holds it, selected and in view, and the detail has the pane's width.
#include "app/people/PeopleTabBody.h"
#include "app/people/PeopleTabView.h"
#include "app/research/ResearchRow.h"
#include "app/research/ResearchTabView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

struct ResearchPeopleTest : ::testing::Test {
    std::unique_ptr<testsupport::RealDesk> desk;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
        desk = std::make_unique<testsupport::RealDesk>();
        desk->open(true);
    }

    app::ResearchTabView* research(const QUuid& paneID) {
        desk->tree()->renderNow();
        return desk->body<app::ResearchTabView>(paneID);
    }
    app::PeopleTabView* people(const QUuid& paneID) {
        desk->tree()->renderNow();
        auto* body = desk->body<app::PeopleTabBody>(paneID);
        return body ? body->view() : nullptr;
    }
    // Clicks the first row of the research tab's section of people and places whose caption is
    // `source` ("Person", "Place"), once the answer to its question is in.
    void choose(const QUuid& paneID, const QString& source) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return research(paneID) && !research(paneID)->searching(); },
                                           10000));
        QWidget* section = research(paneID)->list()->findChild<QWidget*>("section-people");
        ASSERT_TRUE(section);
        const auto rows = section->findChildren<app::ResearchRow*>("researchRow");
        // The section lists the people found, then the places.
        const qsizetype index = source == "Person" ? 0 : research(paneID)->results().people.size();
        ASSERT_GT(rows.size(), index);
        app::ResearchRow* target = rows.at(index);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->contentRect().center());
        desk->tree()->renderNow();
    }
    // The people tab shows the selection in its list, selected and in view, and its whole detail.
    void expectShown(app::PeopleTabView* view, const QString& name) {
        ASSERT_TRUE(view);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QCoreApplication::processEvents();
            return view->selectedRow() != nullptr;
        }));
        QPushButton* row = view->selectedRow();
        EXPECT_TRUE(row->text().startsWith(name)) << row->text().toStdString();
        EXPECT_TRUE(row->font().bold() || row->font().weight() > QFont::Normal);
        auto* list = view->findChild<QScrollArea*>("peopleList");
        ASSERT_TRUE(list);
        const QRect inViewport(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        EXPECT_TRUE(list->viewport()->rect().contains(inViewport))
            << "row at " << inViewport.y() << ", viewport " << list->viewport()->height();
        EXPECT_TRUE(row->isVisible());
        // The detail: its name, and room beside the list for more than a cut column.
        EXPECT_TRUE(view->detailTexts().contains(name)) << view->detailTexts().join('|').toStdString();
        auto* detail = view->findChild<QScrollArea*>("peopleDetail");
        ASSERT_TRUE(detail);
        EXPECT_GE(detail->width(), 400);
        EXPECT_FALSE(detail->horizontalScrollBar()->isVisible());
    }
};

TEST_F(ResearchPeopleTest, APersonOpensInATabBesideTheResearchWhenTheDeskHasNoPeopleTab) {
    const Pane pane(
        QUuid::createUuid(),
        {TabDescriptor::make(TabKind::scripture, QStringLiteral("kjv"), QStringLiteral("24017001")),
         TabDescriptor::make(TabKind::search, {}, std::nullopt, {{"q", "Paul"}})},
        1);
    ASSERT_TRUE(desk->show(pane, {1200, 800}));
    choose(pane.id, "Person");
    // One pane still: the people tab beside the research, in front.
    ASSERT_EQ(desk->controller().layout().panes().size(), 1);
    const Pane shown = *desk->controller().layout().pane(pane.id);
    ASSERT_EQ(shown.tabs.size(), 3);
    EXPECT_EQ(shown.tabs[shown.activeTab].kind, TabKind::people);
    EXPECT_TRUE(shown.tabs[shown.activeTab].position.value_or(QString()).startsWith("person:"));
    app::PeopleTabView* view = people(pane.id);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->model().selectedPerson());
    expectShown(view, view->model().selectedPerson()->name);
    EXPECT_TRUE(view->model().selectedPerson()->name.startsWith("Paul"));
}

TEST_F(ResearchPeopleTest, APlaceOpensInThePeopleTabTheDeskHas) {
    const Pane left(QUuid::createUuid(),
                    {TabDescriptor::make(TabKind::search, {}, std::nullopt, {{"q", "Jerusalem"}})}, 0);
    // The desk's people tab, behind a scripture tab of another pane, scrolled to no one.
    const Pane right(
        QUuid::createUuid(),
        {TabDescriptor::make(TabKind::scripture, QStringLiteral("kjv"), QStringLiteral("24017001")),
         TabDescriptor::make(TabKind::people, QStringLiteral("apparatus"), std::nullopt)},
        0);
    const layout_model::Layout layout(layout_model::LayoutNode(
        layout_model::Split{layout_model::Axis::horizontal, 0.4, layout_model::LayoutNode(left),
                            layout_model::LayoutNode(right)}));
    ASSERT_TRUE(desk->show(layout, {1600, 800}));
    choose(left.id, "Place");
    ASSERT_EQ(desk->controller().layout().panes().size(), 2);
    const Pane shown = *desk->controller().layout().pane(right.id);
    EXPECT_EQ(shown.tabs.size(), 2);
    EXPECT_EQ(shown.activeTab, 1);
    EXPECT_EQ(desk->controller().activePaneID(), right.id);
    app::PeopleTabView* view = people(right.id);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->model().selectedPlace());
    expectShown(view, view->model().selectedPlace()->name);
}

}  // namespace
