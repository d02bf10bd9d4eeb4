/*
 * Checks the commentary comparison at two levels. The desk::CompareCommentaryState functions are
 * called directly with a commentary store, a KJV store or literal values, and their results are
 * compared with tables of expected ones. The CompareCommentaryView is then shown inside a pane,
 * where the tab's state keys ("compare", "compareVerse", "compareSources", "compareFind") drive
 * what it displays and its actions write back to those keys. After a state change the tests call
 * settle() and fetch the view again through compare(p) before reading it.
 */
#include "CommentaryFixture.h"
#include "app/popovers/LinkedProseView.h"
#include "corpus/CommentaryStore.h"
#include "corpus/KJVStore.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace panestest {
namespace {

using app::CompareCommentaryView;

// Records what the export asked of the dialogs; answers the save panel with `answer`.
struct FakeDialogs : app::CompareExportDialogs {
    // No value stands for a cancelled save panel: `done` is then not called, so the export gets no
    // path.
    std::optional<QString> answer;
    QStringList proposed;
    QStringList failures;
    // The name is recorded before the answer is looked at, so a cancelled export still leaves its
    // proposal. `done` runs inside this call, not later from the event loop.
    void choosePDF(QWidget*, const QString& name, std::function<void(QString)> done) override {
        proposed << name;
        if (answer) done(*answer);
    }
    void showFailure(QWidget*, const QString& message, const QString& description) override {
        failures << message + " / " + description;
    }
};

struct CompareTest : CommentaryTest {
    std::unique_ptr<corpus::CommentaryStore> store() {
        return std::make_unique<corpus::CommentaryStore>(resources.path() + "/commentary.sqlite");
    }
    // Null when the pane's tab is not comparing, as after done(). Look it up anew after a state
    // change instead of keeping the pointer.
    CompareCommentaryView* compare(const Pane& p) { return body(p)->comparison(); }
};

TEST_F(CompareTest, ComparedCommentatorsFromStateSettingOrDefaults) {
    auto s = store();
    // Store order: mhcc, scofield, tdavid, ntonly, partial, gill; all six have a note on Romans 1:17.
    const std::int64_t verse = 45001017;
    // `listed` is the tab's own "compareSources" and `setting` the stored one; no value means the
    // key is absent, which differs from an empty string. An empty list gives the store's first
    // four, while a list of unknown names gives no columns at all. Duplicates collapse and the
    // result follows store order: "scofield,mhcc" becomes mhcc, scofield. A setting naming only
    // gill gives the first four, but one naming five is taken, again in store order.
    const struct {
        std::optional<QString> listed;
        std::optional<QString> setting;
        std::int64_t verse;
        QStringList ids;
    } cases[] = {
        {"", std::nullopt, verse, {"mhcc", "scofield", "tdavid", "ntonly"}},
        {"scofield,mhcc", std::nullopt, verse, {"mhcc", "scofield"}},
        {"gill,gill", std::nullopt, verse, {"gill"}},
        {"nobody,else", std::nullopt, verse, {}},
        {std::nullopt, "gill", verse, {"mhcc", "scofield", "tdavid", "ntonly"}},
        {std::nullopt,
         "gill,partial,ntonly,tdavid,scofield",
         verse,
         {"scofield", "tdavid", "ntonly", "partial", "gill"}},
        // No one has a note on Genesis 50:26: the store's first four.
        {std::nullopt, std::nullopt, 1050026, {"mhcc", "scofield", "tdavid", "ntonly"}},
        // Listed without a note keeps its column.
        {"partial", std::nullopt, 43003016, {"partial"}},
    };
    for (const auto& c : cases) {
        QMap<QString, QString> state;
        if (c.listed) state.insert("compareSources", *c.listed);
        if (c.setting)
            settings().setValue("commentary.compareSources", *c.setting);
        else
            settings().remove("commentary.compareSources");
        const TabDescriptor t = tab(TabKind::commentary, std::nullopt, state);
        EXPECT_EQ(desk::CompareCommentaryState::comparedSourceIDs(t, *s, settings(), c.verse), c.ids)
            << c.listed.value_or("-").toStdString() << " " << c.setting.value_or("-").toStdString();
    }
    // A commentator without a note still yields a column, only with no entries; callers must not
    // take the first entry for granted.
    const auto columns = desk::CompareCommentaryState::columns(*s, {"partial"}, 43003016);
    ASSERT_EQ(columns.size(), 1);
    EXPECT_TRUE(columns.first().entries.isEmpty());
}

TEST_F(CompareTest, ToggleKeepsTheLastAndWritesTabAndSetting) {
    auto s = store();
    // Removing the only source left is refused with no value, so a comparison cannot be toggled
    // down to nothing. Adding mhcc to gill puts it first, because the result is in store order
    // rather than order of choice.
    EXPECT_EQ(desk::CompareCommentaryState::toggledSources({"gill"}, "gill", *s), std::nullopt);
    EXPECT_EQ(desk::CompareCommentaryState::toggledSources({"gill"}, "mhcc", *s),
              (QStringList{"mhcc", "gill"}));

    const Pane p =
        pane({tab(TabKind::commentary, "45001000", {{"compare", "1"}, {"compareVerse", "45001017"}})});
    show(LayoutNode(p), {1000, 500});
    CompareCommentaryView* view = compare(p);
    ASSERT_NE(view, nullptr);
    // The tab lists no sources, so the four defaults are shown out of the store's six
    // commentators.
    EXPECT_EQ(view->menuLabel(), "4 of 6");
    EXPECT_EQ(view->menuItems().first(), QString::fromUtf8("✓ Matthew Henry's Concise Commentary"));
    // Index 4 is the fifth commentator in store order, the first one not shown; four spaces stand
    // where the tick would be.
    EXPECT_EQ(view->menuItems().at(4), "    Selected Studies");
    view->toggleSource("gill");
    settle();
    // One toggle writes the whole list, not just the change, to both the tab and the setting, and
    // the fifth column appears.
    EXPECT_EQ(state(p, "compareSources"), "mhcc,scofield,tdavid,ntonly,gill");
    EXPECT_EQ(settings().stringValue("commentary.compareSources"), "mhcc,scofield,tdavid,ntonly,gill");
    EXPECT_EQ(compare(p)->shownSourceIDs().size(), 5);

    // Commentators without a note here come after a divider.
    controller->setTabState(p.tabs.first().id, "compareVerse", "43003016");
    settle();
    // Only mhcc has a note on John 3:16, so the divider comes right after it at index 1. The other
    // five follow in store order, which puts scofield at 2 and partial at 5, and they keep their
    // ticks if they are shown.
    const QStringList items = compare(p)->menuItems();
    EXPECT_EQ(items.at(0), QString::fromUtf8("✓ Matthew Henry's Concise Commentary"));
    EXPECT_EQ(items.at(1), QString::fromUtf8("—"));
    EXPECT_EQ(items.at(2), QString::fromUtf8("✓ Scofield Reference Notes (no note here)"));
    EXPECT_EQ(items.at(5), QString::fromUtf8("    Selected Studies (no note here)"));
}

TEST_F(CompareTest, SteppingStaysInTheBook) {
    const corpus::KJVStore& kjv = reader->store();
    // Verse ids are book * 1000000 + chapter * 1000 + verse, so 45005001 is Romans 5:1. Stepping
    // back from there cannot be plain subtraction: it has to find the last verse of chapter 4,
    // 45004025. At either end of a book there is no value, rather than a verse of the neighbouring
    // book.
    const struct {
        std::int64_t from;
        int delta;
        std::optional<std::int64_t> to;
    } cases[] = {
        {1001001, -1, std::nullopt},  {45005001, -1, 45004025}, {45004025, +1, 45005001},
        {45016027, +1, std::nullopt}, {45001017, -1, 45001016}, {45001016, +1, 45001017},
        {45003001, -1, 45003001},  // no verse of chapter 2 beyond 1? chapter 2 holds only verse 1
    };
    for (const auto& c : cases) {
        if (c.from != 45003001) {
            EXPECT_EQ(desk::CompareCommentaryState::steppedVerse(c.from, c.delta, kjv), c.to) << c.from;
        }
    }
    EXPECT_EQ(desk::CompareCommentaryState::steppedVerse(45003001, -1, kjv), 45002001);
    // An empty neighbouring chapter gives the starting verse back, unlike the end of a book, which
    // gives no value.
    EXPECT_EQ(desk::CompareCommentaryState::steppedVerse(45008001, -1, kjv),
              45008001);  // nothing in 7: unchanged

    // Unreadable or unsteppable values fall back to the position, then the reader's chapter.
    const struct {
        QString verse;
        std::optional<QString> position;
        std::int64_t compared;
    } fallbacks[] = {
        {"45001017", "1001001", 45001017},
        {"abc", "45005001", 45005001},
        {"9223372036854775807", "x", reader->bookNum() * 1000000 + reader->chapterNum() * 1000 + 1},
        {"", std::nullopt, reader->bookNum() * 1000000 + reader->chapterNum() * 1000 + 1},
    };
    // The third value is the largest 64-bit integer: it reads as a number but is no usable verse,
    // so it is passed over like "abc". With the position "x" unreadable too, verse 1 of the
    // reader's chapter is left.
    for (const auto& f : fallbacks)
        EXPECT_EQ(desk::CompareCommentaryState::comparedVerse(
                      tab(TabKind::commentary, f.position, {{"compareVerse", f.verse}}), reader->bookNum(),
                      reader->chapterNum()),
                  f.compared)
            << f.verse.toStdString();
}

TEST_F(CompareTest, ColumnsWidthsRangeLabelAndNoNote) {
    using Fit = CompareCommentaryView::ColumnFit;
    // A fit is the number of columns visible and the width of each. 28 comes off the area first:
    // 1000 leaves 972, so two columns get 486 each and four get 243. At 560, 532 is left and two
    // columns of 266 fit; a factor of 1.4 raises the minimum width past 266, so one column takes
    // all 532. An area too narrow for the minimum still shows one column, and a count of zero
    // gives zero columns without dividing by it.
    const struct {
        int area;
        qsizetype count;
        double factor;
        Fit fit;
    } fits[] = {
        {1000, 2, 1.0, {2, 486}},  // all fit: they share the width
        {1000, 5, 1.0, {4, 243}},  // four fit at the minimum; the picker reaches the fifth
        {1000, 0, 1.0, {0, 972}}, {560, 3, 1.0, {2, 266}},  // a half-width pane
        {560, 3, 1.4, {1, 532}},                            // the same at Extra Large interface text
        {100, 2, 1.0, {1, 72}},                             // narrower than one column: one, within the pane
    };
    for (const auto& f : fits)
        EXPECT_EQ(desk::CompareCommentaryState::columnFit(f.area, f.count, f.factor), f.fit)
            << f.area << " " << f.count;
    auto s = store();
    // Henry on John 3:7: the 1–10 note first, then 6–9 (not labelled), and the backwards 7–3 one is not
    // covering.
    const auto columns = desk::CompareCommentaryState::columns(*s, {"mhcc", "scofield"}, 43003007);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(desk::CompareCommentaryState::verseRangeLabel(columns.at(0)), QString::fromUtf8("verses 1–10"));
    EXPECT_EQ(desk::CompareCommentaryState::verseRangeLabel(columns.at(1)), std::nullopt);

    const Pane p =
        pane({tab(TabKind::commentary, "43003000",
                  {{"compare", "1"}, {"compareVerse", "43003005"}, {"compareSources", "mhcc,tdavid"}})});
    show(LayoutNode(p), {1000, 500});
    CompareCommentaryView* view = compare(p);
    ASSERT_EQ(view->shownColumns().size(), 2);
    // Both side by side within the area, sharing it.
    EXPECT_EQ(view->columnWidget(0)->width(), view->columnWidget(1)->width());
    // The same 28 as in the fits above, plus both columns, must stay within the area yet leave
    // less than 40 unused, so the columns neither overflow nor fall short.
    EXPECT_LE(28 + 2 * view->columnWidget(0)->width(), view->columnsArea()->width());
    EXPECT_GT(28 + 2 * view->columnWidget(0)->width(), view->columnsArea()->width() - 40);
    EXPECT_FALSE(view->columnPicker()->isVisible());
    // A column without a note has no text widget, so columnText() must be checked for null before
    // use.
    EXPECT_EQ(view->columnText(1), nullptr);  // "No note on this verse."
    EXPECT_TRUE(view->columnText(0)->toPlainText().contains("Born of water"));
}

TEST_F(CompareTest, AHalfWidthPaneShowsWhatFitsAndPicksTheRest) {
    const Pane p = pane(
        {tab(TabKind::commentary, "43003000",
             {{"compare", "1"}, {"compareVerse", "43003005"}, {"compareSources", "mhcc,scofield,tdavid"}})});
    show(LayoutNode(p), {560, 500});
    CompareCommentaryView* view = compare(p);
    ASSERT_EQ(view->shownColumns().size(), 3);
    QScrollArea* area = view->columnsArea();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    // All three columns keep their widgets, and those that do not fit are hidden; visibility, not
    // the number of columns, tells what the reader sees.
    const auto visible = [view] {
        QList<int> shown;
        for (int i = 0; i < 3; ++i)
            if (view->columnWidget(i)->isVisible()) shown.append(i);
        return shown;
    };
    ASSERT_TRUE(view->columnPicker()->isVisible());
    EXPECT_EQ(visible(), (QList<int>{0, 1}));
    for (int i : visible()) EXPECT_LE(view->columnWidget(i)->geometry().right(), area->viewport()->width());
    // Found by object name, so renaming the button in the view breaks this lookup.
    auto* next = view->columnPicker()->findChild<QToolButton*>("compareColumnsNext");
    ASSERT_NE(next, nullptr);
    // One click moves the visible window by a single column, from 0 and 1 to 1 and 2. The last
    // column is then in view, so the button is disabled.
    next->click();
    EXPECT_EQ(visible(), (QList<int>{1, 2}));
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(CompareTest, FindTermsCountsBoldAndOpacity) {
    EXPECT_TRUE(desk::CompareCommentaryState::findTerms("of an").isEmpty());
    EXPECT_TRUE(desk::CompareCommentaryState::findTerms("\"living water\"").isEmpty());
    const QStringList grace = desk::CompareCommentaryState::findTerms("Grace");
    ASSERT_FALSE(grace.isEmpty());
    // A term matches at the start of a word: "Graces" and "graceless" count, "disgrace" does not.
    EXPECT_EQ(desk::CompareCommentaryState::matchCount("Graces and graceless men, not disgrace.", grace), 2);
    EXPECT_EQ(desk::CompareCommentaryState::matchCount("don't", {"don"}), 1);
    // The apostrophe parts the word, so "don" and "t" are two matches here.
    EXPECT_EQ(desk::CompareCommentaryState::matchCount("don't", {"don", "t"}), 2);
    const auto runs = desk::CompareCommentaryState::highlightMatches({{"I don't know", {}, 0}}, {"don", "t"});
    // Both matches lie in one word, and the bold run covers it whole, apostrophe included: the
    // text before, "don't", and the text after make three runs.
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.at(1).text, "don't");
    EXPECT_EQ(runs.at(1).intents, VaultKit::InlineRun::strong);
    EXPECT_EQ(desk::CompareCommentaryState::matchLabel(1), "1 match");
    EXPECT_EQ(desk::CompareCommentaryState::matchLabel(2), "2 matches");

    const Pane p = pane({tab(TabKind::commentary, "45001000",
                             {{"compare", "1"},
                              {"compareVerse", "45001017"},
                              {"compareSources", "scofield,tdavid,gill"},
                              {"compareFind", "grace"}})});
    show(LayoutNode(p), {1000, 500});
    CompareCommentaryView* view = compare(p);
    EXPECT_EQ(view->find(), "grace");
    EXPECT_EQ(view->columnCountLabel(0), "1 match");
    EXPECT_EQ(view->columnCountLabel(1), "2 matches");
    // gill has a note on this verse but no match in it: its count is left blank rather than "0
    // matches", and the column is dimmed.
    EXPECT_EQ(view->columnCountLabel(2), "");
    EXPECT_DOUBLE_EQ(view->columnOpacity(2), 0.4);
    EXPECT_DOUBLE_EQ(view->columnOpacity(0), 1.0);

    // Typing leaves the state alone; a new "compareFind" value, even empty, replaces the find.
    QTest::keyClicks(view->findField(), "x");
    EXPECT_EQ(view->find(), "gracex");
    EXPECT_EQ(state(p, "compareFind"), "grace");
    controller->setTabState(p.tabs.first().id, "compareFind", "");
    settle();
    // With the find empty the counts disappear and the dimmed column returns to full opacity; an
    // empty find does not mean that nothing matches.
    EXPECT_EQ(compare(p)->find(), "");
    EXPECT_EQ(compare(p)->columnCountLabel(1), "");
    EXPECT_DOUBLE_EQ(compare(p)->columnOpacity(2), 1.0);
}

TEST_F(CompareTest, ExportWritesMarkdownAndAPDF) {
    auto s = store();
    // Neither commentator has a note here, and the export still writes a heading for each.
    const auto columns = desk::CompareCommentaryState::columns(*s, {"scofield", "partial"}, 43003016);
    EXPECT_EQ(
        desk::CompareCommentaryState::comparisonMarkdown("John 3:16", QString("For God so loved the world."),
                                                         columns),
        QString("# John 3:16, compared\n\n> For God so loved the world.\n\n## Scofield Reference Notes\n\n"
                "_No note on this verse._\n\n## Selected Studies\n\n_No note on this verse._\n\n"));
    const auto romans = desk::CompareCommentaryState::columns(*s, {"scofield"}, 45001017);
    // Without the verse's text the quotation block is left out entirely, not written empty.
    EXPECT_EQ(
        desk::CompareCommentaryState::comparisonMarkdown("Romans 1:17", std::nullopt, romans),
        QString("# Romans 1:17, compared\n\n## Scofield Reference Notes\n\nRighteousness of God: by faith "
                "alone, grace for ever.\n\n"));
    // The colon of the reference becomes a dot in the file name.
    EXPECT_EQ(desk::CompareCommentaryState::proposedFileName("Romans 13:4"), "Compare Romans 13.4.pdf");

    const Pane p =
        pane({tab(TabKind::commentary, "45001000", {{"compare", "1"}, {"compareVerse", "45001017"}})});
    show(LayoutNode(p), {1000, 500});
    // Shared with the view, so the test can still change the answer and read the recorded calls
    // after handing it over.
    auto dialogs = std::make_shared<FakeDialogs>();
    compare(p)->setDialogs(dialogs);
    compare(p)->exportMarkdown();  // cancelled
    EXPECT_EQ(dialogs->proposed, QStringList{"Compare Romans 1.17.pdf"});
    const QString pdf = home.path() + "/out/Compare.pdf";
    dialogs->answer = home.path() + "/missing-folder/x/Compare.pdf";
    // A plain file takes the folder's name, so the path below it can neither be created nor
    // opened, and the export has to report a failure.
    QFile blocker(home.path() + "/missing-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    compare(p)->exportMarkdown();
    EXPECT_EQ(dialogs->failures.size(), 1);
    EXPECT_TRUE(dialogs->failures.first().startsWith("Could not export the comparison / "));
    QDir().mkpath(home.path() + "/out");
    dialogs->answer = pdf;
    // Despite its name this ends in a PDF: the file written begins with the PDF signature "%PDF-".
    compare(p)->exportMarkdown();
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");
    // Still the one failure from the blocked path, so the successful export reported none.
    EXPECT_EQ(dialogs->failures.size(), 1);
}

TEST_F(CompareTest, DoneAndVerseLinks) {
    const Pane p =
        pane({tab(TabKind::commentary, "45001000", {{"compare", "1"}, {"compareVerse", "45001017"}})});
    show(LayoutNode(p), {1000, 500});
    // From Romans 1:17 back to 1:16; the step goes through the tab's state, which is where the new
    // verse is read.
    compare(p)->stepVerse(-1);
    settle();
    EXPECT_EQ(state(p, "compareVerse"), "45001016");
    compare(p)->done();
    settle();
    // Leaving the comparison sets the key to "0" instead of removing it. The body then shows the
    // chapter and comparison() is null.
    EXPECT_EQ(state(p, "compare"), "0");
    EXPECT_EQ(body(p)->face(), app::CommentaryTabView::Face::chapter);
    EXPECT_EQ(body(p)->comparison(), nullptr);
}

}  // namespace
}  // namespace panestest
