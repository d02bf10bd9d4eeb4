/*
 * Tests the commentary tab from the rules that need no view, such as the chapter to show, the
 * headings and the quoted text, up to the live tab in a pane. A test builds a tab from a position
 * and a state map, shows it, moves the controller's visible verse or uses a control, lets deferred
 * work run, and reads the view, the layout or the settings. The state map steers the tab: "source"
 * names the commentator, "follow" ties it to the reader's verse and "compare" turns it to the
 * comparison. Choices kept in the settings carry over from one pane to the next, so the order of
 * panes within a test matters.
 */
#include "CommentaryFixture.h"
#include "VaultKit/VaultModel.h"
#include "app/popovers/RefPreviewContent.h"
#include "app/popovers/VersePopoverContent.h"
#include "platform/Popover.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

namespace panestest {
namespace {

using app::CommentaryTabView;
using corpus::CommentaryEntry;

// An entry of Henry's on Romans that exists only in memory, for functions that work on what they
// are handed. Zero for both verses makes it a chapter overview, and the text stays empty unless
// the test sets it.
CommentaryEntry entry(std::int64_t id, std::int64_t start, std::int64_t end, std::int64_t chapter = 1) {
    CommentaryEntry e;
    e.id = id;
    e.source = "mhcc";
    e.book = 45;
    e.chapter = chapter;
    e.verseStart = start;
    e.verseEnd = end;
    return e;
}

TEST_F(CommentaryTest, ShownChapterFollowsOnlyOnOneAndReadsHugePositionsAsNoNumber) {
    // In the first row "follow" is "1", so the reader's John 3:16 wins over the position Romans
    // 2:1. With "0" or an empty value the position decides and no verse is followed. 45000005 has
    // chapter 0, which is raised to 1. The largest 64-bit integer does parse, but is treated like
    // "abc": both end at {1, 1} here.
    const struct {
        QMap<QString, QString> state;
        std::optional<QString> position;
        std::optional<std::int64_t> visible;
        CommentaryTabView::Chapter shown;
        std::optional<std::int64_t> followed;
    } cases[] = {
        {{{"follow", "1"}}, "45002001", 43003016, {43, 3}, 16},
        {{{"follow", "0"}}, "45002001", 43003016, {45, 2}, std::nullopt},
        {{{"follow", ""}}, "45000005", 43003016, {45, 1}, std::nullopt},
        {{}, "9223372036854775807", std::nullopt, {1, 1}, std::nullopt},
        {{}, "abc", std::nullopt, {1, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        const TabDescriptor t = tab(TabKind::commentary, c.position, c.state);
        const auto shown = desk::CommentaryTabState::shownChapter(t, c.visible, *reader);
        // The position is printed on failure to tell which row broke.
        EXPECT_EQ(shown, c.shown) << c.position.value_or("").toStdString();
        EXPECT_EQ(desk::CommentaryTabState::followedVerse(t, c.visible, shown), c.followed);
    }
}

TEST_F(CommentaryTest, FollowingBringsTheCoveringNoteToTheTopOnlyWhenItChanges) {
    const Pane p = pane({tab(TabKind::commentary, "45001001", {{"follow", "1"}, {"source", "mhcc"}})});
    // At 300 pixels high the pane cannot hold Henry's long notes, so bringing one to the top needs
    // a real scroll.
    show(LayoutNode(p), {700, 300});
    controller->setVisibleVerseID(45001002);
    runScrolls();
    CommentaryTabView* view = body(p);
    ASSERT_NE(view, nullptr);
    // Two different facts: the note the last sync aimed for, and the note that really stands at
    // the top of the column.
    EXPECT_EQ(view->lastSyncedEntryID(), 101);
    EXPECT_EQ(view->topEntryID(), 101);

    // Verse 3 stays in the same note: no scroll, even after the reader moved the column.
    view->column()->verticalScrollBar()->setValue(40);
    controller->setVisibleVerseID(45001003);
    runScrolls();
    EXPECT_EQ(view->column()->verticalScrollBar()->value(), 40);
    // Verse 5 lies between notes: still the 1–3 note.
    controller->setVisibleVerseID(45001005);
    runScrolls();
    EXPECT_EQ(view->column()->verticalScrollBar()->value(), 40);
    // Verse 8 falls in the note on 7–9, so the covering note changes from 101 to 102 and the
    // column moves.
    controller->setVisibleVerseID(45001008);
    runScrolls();
    EXPECT_EQ(view->lastSyncedEntryID(), 102);
    EXPECT_EQ(view->topEntryID(), 102);

    // Another chapter: the tab switches and scrolls to its note.
    controller->setVisibleVerseID(45002002);
    // The new chapter has to be built before there is anything to scroll, hence the settling first
    // and the scrolls after.
    settle();
    runScrolls();
    EXPECT_EQ(view->shownChapterNow(), (CommentaryTabView::Chapter{45, 2}));
    // Romans 2:2 lies in Henry's note on 1–3. The other note on that chapter, 109, belongs to
    // another commentator and plays no part.
    EXPECT_EQ(view->lastSyncedEntryID(), 110);
}

TEST_F(CommentaryTest, AVerseBeforeTheFirstNoteAndNotFollowingGoToTheFirstEntry) {
    // John 3 of Henry opens with an overview; 3:1 is covered, so use a reader verse before any note.
    const Pane p = pane({tab(TabKind::commentary, "43004001", {{"follow", "1"}, {"source", "mhcc"}})});
    show(LayoutNode(p), {700, 300});
    controller->setVisibleVerseID(43004001);  // John 4: the only note starts at 5
    runScrolls();
    // With no note at or before the verse, the sync takes the first entry instead of leaving the
    // column alone.
    EXPECT_EQ(body(p)->lastSyncedEntryID(), 8);

    // Verse 8 would lead to note 102 if this tab followed. With "follow" at "0" it keeps to its
    // own position, whose verse 0 leads to the first entry, 101. The introduction, 100, does not
    // count as an entry.
    const Pane q = pane({tab(TabKind::commentary, "45001000", {{"follow", "0"}, {"source", "mhcc"}})});
    show(LayoutNode(q), {700, 300});
    controller->setVisibleVerseID(45001008);
    runScrolls();
    EXPECT_EQ(body(q)->shownChapterNow(), (CommentaryTabView::Chapter{45, 1}));
    EXPECT_EQ(body(q)->lastSyncedEntryID(), 101);
    EXPECT_EQ(body(q)->topEntryID(), 101);
}

TEST_F(CommentaryTest, ChoosingACommentatorWritesBothKeysAndCollapsesTheIntroduction) {
    const Pane p = pane({tab(TabKind::commentary, "45001000", {{"source", "mhcc"}})});
    show(LayoutNode(p), {700, 400});
    CommentaryTabView* view = body(p);
    ASSERT_TRUE(view->introduction());
    EXPECT_TRUE(view->showIntro());  // first visit of Romans 1
    // The key holds the commentator and the book, so each pair of them opens its introduction once
    // on its own.
    EXPECT_TRUE(settings().boolValue("commentary.introShown.mhcc.45"));
    EXPECT_TRUE(view->columnText().contains("The epistle to the Romans"));

    QMenu* menu = view->sourceMenu()->menu();
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    // The menu lists full names in the order of the sources and puts a check mark on the current
    // one, while the button shows the short name, as the last check does.
    EXPECT_EQ(titles.first(), QString::fromUtf8("✓ Matthew Henry's Concise Commentary"));
    EXPECT_EQ(view->sourceMenu()->accessibleName(), "Commentator");
    // Index 1 is the second source. Triggering the action takes the same path as a choice from the
    // open menu.
    menu->actions().at(1)->trigger();  // Scofield
    settle();
    runScrolls();
    // The tab state keeps the choice for this tab, and the setting remembers it as the last
    // commentator used.
    EXPECT_EQ(state(p, "source"), "scofield");
    EXPECT_EQ(settings().stringValue("commentary.lastSource"), "scofield");
    // The introduction that was open for Henry does not stay open under the new commentator.
    EXPECT_FALSE(view->showIntro());
    // After the change the column is synced again, to Scofield's note on Romans 1:17.
    EXPECT_EQ(view->lastSyncedEntryID(), 104);
    EXPECT_EQ(view->sourceMenu()->text(), "Scofield");
}

TEST_F(CommentaryTest, IntroductionOpensOnceOnChapterOneOfABook) {
    // Romans 2 offers the introduction collapsed; reaching 1 from 2 does not expand it.
    const Pane p = pane({tab(TabKind::commentary, "45002000", {{"source", "mhcc"}})});
    show(LayoutNode(p), {700, 400});
    // Having an introduction and showing it are separate: here only the collapsed heading is
    // drawn, with its triangle.
    EXPECT_TRUE(body(p)->introduction());
    EXPECT_FALSE(body(p)->showIntro());
    EXPECT_TRUE(body(p)->columnText().startsWith(QString::fromUtf8("▸ Introduction to Romans")));
    // Edits a copy of the live pane and sets it as the whole layout. The pane keeps its ID, so the
    // same tab moves from Romans 2 to 1 and no new one is opened.
    Pane moved = current(p);
    moved.tabs[0].position = "45001000";
    controller->setLayout(Layout(LayoutNode(moved)));
    settle();
    EXPECT_EQ(body(p)->shownChapterNow(), (CommentaryTabView::Chapter{45, 1}));
    EXPECT_FALSE(body(p)->showIntro());
    // Nothing was opened, so nothing is recorded, and the next pane can still have its first time.
    EXPECT_FALSE(settings().contains("commentary.introShown.mhcc.45"));

    // The first time Romans 1 comes into view it opens and is remembered; later it stays collapsed.
    const Pane q = pane({tab(TabKind::commentary, "45001000", {{"source", "mhcc"}})});
    show(LayoutNode(q), {700, 400});
    EXPECT_TRUE(body(q)->showIntro());
    EXPECT_TRUE(settings().boolValue("commentary.introShown.mhcc.45"));
    EXPECT_TRUE(body(q)->columnText().contains("The epistle to the Romans"));
    // The same tab once more in a third pane: only the key written for the second pane makes it
    // start collapsed.
    const Pane r = pane({tab(TabKind::commentary, "45001000", {{"source", "mhcc"}})});
    show(LayoutNode(r), {700, 400});
    EXPECT_FALSE(body(r)->showIntro());
}

TEST_F(CommentaryTest, EmptyStatesFollowScopeAndNotes) {
    // The text depends on how far the lack reaches. A book outside the commentator's scope names
    // that scope, a covered book with no note on the chapter speaks of the chapter, and a partial
    // work without a note on the book names the book. An empty text means there are notes to show.
    // The last row uses a source that does not exist.
    const struct {
        const char* source;
        const char* position;
        const char* text;
    } cases[] = {
        {"ntonly", "1001000",
         "NT Notes covers the New Testament only. Pick another commentator for this book."},
        {"tdavid", "1001000", "Treasury covers the Psalms only. Pick another commentator for this book."},
        {"tdavid", "19001000", "No Treasury entries for this chapter."},
        {"partial", "45001000", ""},
        {"partial", "45003000", "No Studies entries for this chapter."},
        {"partial", "1001000", "Studies has no notes on Genesis. Pick another commentator for this book."},
        {"gone", "1001000", "commentary has no notes on Genesis. Pick another commentator for this book."},
    };
    for (const auto& c : cases) {
        const Pane p = pane({tab(TabKind::commentary, QString(c.position), {{"source", c.source}})});
        show(LayoutNode(p), {700, 400});
        EXPECT_EQ(body(p)->emptyStateText(), QString(c.text)) << c.source << c.position;
        // An unknown source has no name or scope to show: the sentence falls back to "commentary",
        // the button to "Commentary", and the scope label is hidden.
        if (QString(c.source) == "gone") {
            EXPECT_EQ(body(p)->sourceMenu()->text(), "Commentary");
            EXPECT_TRUE(body(p)->scopeLabel()->isHidden());
        }
    }
    // The introduction sits above the empty text.
    const Pane p = pane({tab(TabKind::commentary, "45003000", {{"source", "mhcc"}})});
    show(LayoutNode(p), {700, 400});
    const QString text = body(p)->columnText();
    EXPECT_TRUE(text.indexOf("Introduction to Romans") < text.indexOf("No Henry entries"));
}

TEST_F(CommentaryTest, HeadingsJumpTheReaderAndCompareOpensTheRightVerse) {
    const Pane p = pane({tab(TabKind::commentary, "43003000", {{"source", "mhcc"}})});
    show(LayoutNode(p), {700, 400});
    CommentaryTabView* view = body(p);
    // John 3 begins with an entry for the whole chapter, so the heading names the chapter and the
    // help promises no jump.
    EXPECT_EQ(desk::CommentaryTabState::entryHeading(view->entries().first(), 3), "CHAPTER 3");
    EXPECT_EQ(desk::CommentaryTabState::entryHelp(view->entries().first()), "Chapter overview");
    // The helper fills in Romans as the book, but heading and help are built from the verses, and
    // the jump below takes book and chapter from its arguments.
    const CommentaryEntry note = entry(6, 16, 17, 3);
    EXPECT_EQ(desk::CommentaryTabState::entryHeading(note, 3), QString::fromUtf8("VERSE 16–17"));
    EXPECT_EQ(desk::CommentaryTabState::entryHelp(note), QString::fromUtf8("Jump the reader to verse 16–17"));

    // Kept to compare with later, since the history may already hold steps from showing the pane.
    const auto back = controller->history().backStack().size();
    view->jumpReaderToVerse(view->entries().first(), 43, 3);  // an overview does nothing
    EXPECT_EQ(controller->history().backStack().size(), back);
    // Goes to the first verse of the range: 16–17 in John 3 becomes 43003016. It adds exactly one
    // step to the history, so one step back undoes the jump.
    view->jumpReaderToVerse(note, 43, 3);
    EXPECT_EQ(reader->bookNum(), 43);
    EXPECT_EQ(reader->chapterNum(), 3);
    EXPECT_EQ(controller->visibleVerseID(), 43003016);
    EXPECT_EQ(controller->history().backStack().size(), back + 1);

    // Links: only numeric verse hosts open a preview; the rest are not handled as verses.
    EXPECT_FALSE(view->handleURL("verse://abc"));
    EXPECT_FALSE(view->handleURL("file:///etc/passwd"));

    // Compare: following uses the followed verse, otherwise the position's verse raised to 1.
    const Pane f = pane({tab(TabKind::commentary, "45001000", {{"follow", "1"}, {"source", "mhcc"}})});
    show(LayoutNode(f), {700, 400});
    // Moves the followed verse away from the position, so that the comparison below shows which of
    // the two it used.
    controller->setVisibleVerseID(45001017);
    settle();
    body(f)->openComparison();
    settle();
    EXPECT_EQ(state(f, "compare"), "1");
    EXPECT_EQ(state(f, "compareVerse"), "45001017");
    // Opening the comparison fixes the verse and switches following off, so the compared verse
    // does not move with the reader.
    EXPECT_EQ(state(f, "follow"), "0");
    EXPECT_EQ(body(f)->face(), CommentaryTabView::Face::comparison);

    const Pane n = pane({tab(TabKind::commentary, "45001000", {{"source", "mhcc"}})});
    show(LayoutNode(n), {700, 400});
    body(n)->compareButton()->click();
    settle();
    settle();
    // The position 45001000 has verse 0, which names no verse, so it is raised to 1.
    EXPECT_EQ(state(n, "compareVerse"), "45001001");
}

// A reference in a note is a link the reader clicks: the verse preview opens on it.
TEST_F(CommentaryTest, ClickingAVerseLinkInANotePreviewsTheVerse) {
    const Pane p = pane({tab(TabKind::commentary, "45001017", {{"source", "scofield"}})});
    show(LayoutNode(p), {800, 500});
    tree->activateWindow();
    CommentaryTabView* view = body(p);
    ASSERT_NE(view, nullptr);
    auto& preview = app::VersePopoverContent::shared();
    if (preview.popover()->isShown()) preview.popover()->close();
    // On failure the column's markup is printed, which shows whether the link was drawn at all.
    ASSERT_TRUE(clickLink(view->column(), "verse://45001017")) << view->column()->toHtml().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return preview.popover()->isShown(); }, 2000));
    ASSERT_NE(preview.content(), nullptr);
    EXPECT_EQ(preview.content()->label(), "Romans 1:17");
    // The label alone could be right with no verse found, so the text is checked as well.
    EXPECT_FALSE(preview.content()->text().isEmpty());
    // Drawn, with its text on it.
    const QImage drawn = preview.popover()->grab().toImage();
    EXPECT_GT(drawn.width(), 200);
    EXPECT_TRUE(preview.content()->findChild<QLabel*>() != nullptr);
    preview.popover()->close();
}

TEST_F(CommentaryTest, CopyWritesTwoFormatsPlainTextFirst) {
    // Trims the ends, reduces links to their labels and removes the double asterisks. Single ones
    // stay, because only the bold mark is taken out.
    const QString clean = desk::CommentaryTabState::cleanNoteText(
        "  See [John 3:16](verse://43003016) and **grace**, *mercy*.\n\n");
    EXPECT_EQ(clean, "See John 3:16 and grace, *mercy*.");
    const QString heading = "Matthew Henry on Romans 1:16\u201317";
    // The body is divided at a plain \n. A blank line still gets its "> ", which keeps the block
    // in one piece, while the \r\n pair stays inside its line and starts no new one.
    EXPECT_EQ(desk::CommentaryTabState::quoteBlock(heading, "One\n\nTwo\r\nstill two"),
              QString::fromUtf8("> **Matthew Henry on Romans 1:16–17**\n> One\n> \n> Two\r\nstill two"));
    // An empty body still gives one empty quoted line below the heading.
    EXPECT_EQ(desk::CommentaryTabState::quoteBlock(heading, ""), "> **" + heading + "**\n> ");
    EXPECT_EQ(desk::CommentaryTabState::plainCitation(heading, ""), "\n\u2014 " + heading);

    // A desk with a vault model, its vault not chosen yet.
    QTemporaryDir vaultDir;
    // Lives in this test's scope, while the controller that takes the plain pointer belongs to the
    // fixture.
    auto vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
    controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, false);
    // A new controller starts with its own interval, so the short one for tests is set again.
    controller->persistence().setDebounceInterval(kSaveIntervalMs);
    const Pane p = pane({tab(TabKind::commentary, "45002000", {{"source", "mhcc"}})});
    show(LayoutNode(p), {700, 400});
    CommentaryTabView* view = body(p);
    // The reference is the shown chapter's, whatever the entry says.
    CommentaryEntry e = entry(1, 16, 17, 9);
    e.text = "Power of [God](verse://1) **unto** salvation.";
    view->copyWithCitation(e, 45, 2);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(),
              QString::fromUtf8("Power of God unto salvation.\n— Matthew Henry's Concise Commentary on "
                                "Romans 2:16–17"));
    // The second format holds the same note as a ready quote block, for a receiver that knows the
    // format; others take the plain text.
    EXPECT_EQ(
        QString::fromUtf8(data->data("app.tovramere.cite-quote")),
        QString::fromUtf8("> **Matthew Henry's Concise Commentary on Romans 2:16–17**\n> Power of God unto "
                          "salvation."));
    // Some platforms add the charset variant by themselves, so it is taken out before the order is
    // checked.
    QStringList formats = data->formats();
    formats.removeAll("text/plain;charset=utf-8");
    EXPECT_EQ(formats.first(), "text/plain");
    EXPECT_TRUE(formats.contains("app.tovramere.cite-quote"));
    // Without verses the reference names the chapter and says that the note is an overview.
    const CommentaryEntry overview = entry(2, 0, 0, 2);
    EXPECT_EQ(desk::CommentaryTabState::citationReference(controller->reader().canon(), overview, 45, 2),
              "Romans 2 (overview)");
    // With no source record there is no name to cite, so a general word stands in.
    EXPECT_EQ(desk::CommentaryTabState::citationName(nullptr, "mhcc"), "commentary");

    const auto titles = [&] {
        // The caller owns the returned menu. It is freed once its titles are read, and each call
        // builds a new one that reflects the vault at that moment.
        std::unique_ptr<QMenu> menu(view->entryContextMenu(e, 45, 2, nullptr));
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
        return out;
    };
    // No vault yet: the reason and the way to one, not cite items that would do nothing.
    EXPECT_EQ(titles(), (QStringList{"Copy with Citation", "-", "No notes vault is chosen",
                                     QString::fromUtf8("Choose Vault…")}));
    vault->openVault(vaultDir.path());
    // Opening starts a scan that runs on, so the menu is read only after it has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
    EXPECT_EQ(titles(), (QStringList{"Copy with Citation", "-",
                                     QString::fromUtf8("Cite to Today’s Study Log"), "Cite in a New Note"}));
    // The last note used is offered first, by its file name without folder and ending. It takes
    // the place of "Cite in a New Note", so there are still two items for citing.
    controller->setLastNoteRelPath("Studies/Romans 8 Study.md");
    EXPECT_EQ(titles(), (QStringList{"Copy with Citation", "-", QString::fromUtf8("Cite to “Romans 8 Study”"),
                                     QString::fromUtf8("Cite to Today’s Study Log")}));
    // The vault goes after the views and the desk that use it.
    tree.reset();
    controller.reset();
}

TEST_F(CommentaryTest, MissingStoreShowsOnlyTheChapterLabel) {
    // Removed before the new registry is made, so that the registry finds no commentary to open.
    QFile::remove(resources.path() + "/commentary.sqlite");
    stores = std::make_unique<desk::StoreRegistry>(false);
    // The tab asks for a comparison, yet the missing store takes precedence over it.
    const Pane p = pane({tab(TabKind::commentary, "45001000", {{"compare", "1"}})});
    show(LayoutNode(p), {700, 400});
    CommentaryTabView* view = body(p);
    EXPECT_EQ(view->face(), CommentaryTabView::Face::missing);
    EXPECT_TRUE(view->missingState()->isVisible());
    EXPECT_FALSE(view->sourceMenu()->isVisible());
    EXPECT_FALSE(view->compareButton()->isVisible());
    // The label needs only the tab's position and the reader's book names, so it works without
    // commentary.
    EXPECT_EQ(view->chapterLabel()->text(), "Romans 1");
}

}  // namespace
}  // namespace panestest
