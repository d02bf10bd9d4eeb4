// The dictionary tab offscreen on the real dictionary database.
#include "app/reference/DictionaryTabView.h"
#include "app/reference/ProseView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

// Shows a dictionary tab on the real databases. Both resources are required before the desk is
// opened, since the tests have nothing to read without them.
struct RealDictionary : ::testing::Test {
    testsupport::RealDesk desk;
    layout_model::Pane pane;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("dictionaries.sqlite"));
        desk.open();
    }
    // Shows a new pane with one dictionary tab, opened at the given slug or, without one, at the
    // browsing list. The pane gets a fresh id that is then used to find its body. EXPECT is used
    // because a fatal ASSERT cannot stand in a function that returns a value.
    app::DictionaryTabView* open(std::optional<QString> position) {
        pane = layout_model::Pane(QUuid::createUuid(),
                                  {TabDescriptor::make(TabKind::dictionary, {}, position)}, 0);
        EXPECT_TRUE(desk.show(pane, {1100, 700}));
        return desk.body<app::DictionaryTabView>(pane.id);
    }
};

TEST_F(RealDictionary, BrowsesEastonInHeadwordOrderAtMost200) {
    app::DictionaryTabView* view = open(std::nullopt);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->source(), "easton");
    ASSERT_NE(view->picker(), nullptr);
    // Checks the entries against the cap, the visible list, the source and the prefix, which is
    // matched in any case. Neighbours are compared by code unit, and equal headwords may follow
    // each other.
    const auto check = [&](const QString& prefix) {
        EXPECT_LE(view->entries().size(), 200);
        EXPECT_EQ(view->list()->count(), view->entries().size());
        for (qsizetype i = 0; i < view->entries().size(); ++i) {
            EXPECT_EQ(view->entries()[i].source, "easton");
            EXPECT_TRUE(view->entries()[i].headword.startsWith(prefix, Qt::CaseInsensitive))
                << view->entries()[i].headword.toStdString();
            if (i > 0) {
                EXPECT_LE(view->entries()[i - 1].headword.compare(view->entries()[i].headword), 0)
                    << view->entries()[i].headword.toStdString();
            }
        }
    };
    EXPECT_EQ(view->entries().size(), 200);
    QTest::keyClicks(view->field(), "ab");
    // An empty list would pass the checks in the lambda without testing anything, so a minimum
    // count comes first.
    EXPECT_GT(view->entries().size(), 20);
    check("ab");
    view->field()->clear();
    EXPECT_EQ(view->entries().size(), 200);
    // Everything starts with the empty prefix, so here the cap, the source and the order are what
    // is tested.
    check("");
}

TEST_F(RealDictionary, MosesOpensWithLinkedReferences) {
    app::DictionaryTabView* view = open(QString("moses"));
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->source, "easton");
    // The tab was opened by slug, but the field shows the headword and the list starts at it.
    EXPECT_EQ(view->field()->text(), "Moses");
    EXPECT_EQ(view->entries().first().headword, "Moses");
    EXPECT_TRUE(view->body()->toHtml().contains("verse://")) << "Easton's Moses cites Scripture";
}

// The entry's page starts at its top with the scroll bar's handle there, and scrolls no further than
// its text: a short entry shown after a long one ends where its text ends, the page after it blank
// of nothing scrollable.
TEST_F(RealDictionary, EntryPageStartsAtTheTopAndEndsWithItsText) {
    app::DictionaryTabView* view = open(QString("moses"));
    ASSERT_TRUE(view->selected());
    auto* scroll = view->findChild<QScrollArea*>("dictionaryEntry");
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(testsupport::runTimersDueWithin(50));
    QScrollBar* bar = scroll->verticalScrollBar();
    // The test needs a long entry to begin with; otherwise there would be no scrolled position to
    // reset.
    ASSERT_GT(bar->maximum(), 0) << "Moses is longer than the page";
    EXPECT_EQ(bar->value(), 0);
    // Leaves the page halfway down, so the first entry opened in the loop has to bring it back to
    // the top.
    bar->setValue(bar->maximum() / 2);

    // The long entry stands between two short ones, so the page has to shrink, grow and shrink
    // again.
    for (const char* slug : {"pledge", "moses", "stealing"}) {
        SCOPED_TRACE(slug);
        view->open(QString::fromLatin1(slug));
        ASSERT_TRUE(testsupport::runTimersDueWithin(50));
        EXPECT_EQ(bar->value(), 0) << "a new entry opens at its top";
        // The page is as tall as the headword, the text and the margins, never taller than the view
        // needs to show them.
        QWidget* page = scroll->widget();
        // The bottom edge of the text in the page's own coordinates, which makes it comparable
        // with the page's height.
        const int textBottom = view->body()->mapTo(page, QPoint(0, view->body()->height())).y();
        // A page may fill the viewport but grow past it only for its text: with a viewport of 600,
        // text ending at 200 allows 600, and text ending at 900 allows 915.
        EXPECT_LE(page->height(), std::max(scroll->viewport()->height(), textBottom + 14 + 1));
        // The text widget is exactly as tall as its text needs at this width, so it neither cuts
        // lines off nor adds blank space.
        EXPECT_EQ(view->body()->height(), view->body()->heightForWidth(view->body()->width()));
        if (QString(slug) != "moses") {
            EXPECT_EQ(bar->maximum(), 0) << "a short entry has nothing to scroll";
        }
    }
}

}  // namespace
