// What the scripture tab does with the reading view's requests: the gestures and menu items each
// store allows, the commentary popover's choices, the popover outcomes, the word lookup and the
// note actions over a real temporary vault.
#include "PanesFixture.h"
#include "VaultKit/BookTable.h"
#include "VaultKit/VaultModel.h"
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/CrossRefsPresenter.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/ScripturePopoverPresenter.h"
#include "platform/AppNotifications.h"
#include "platform/Popover.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using RailRequest = DodozadAre::RailTextView::Request;

namespace panestest {
namespace {

using app::ScriptureTabView;

// A fourth commentator, "jfb", with a note on John 3:16 only, so the peek's default shows; John
// 3:17 then has one commentator and 3:16 two. Words of John 4:10 for a continuous row's lookup.
const char* kJFB = R"SQL(
INSERT INTO sources VALUES ('jfb', 'Jamieson, Fausset and Brown', 'JFB', NULL, '', 4);
INSERT INTO entries VALUES (20, 'jfb', 43, 3, 16, 16, 'The love of God the spring of salvation.');
)SQL";
// The verse number is book * 1000000 + chapter * 1000 + verse, so 43004010 is John 4:10. The row
// for "gift" is what the lookup in the last test resolves to G1431.
const char* kWords = R"SQL(
INSERT INTO verse_words VALUES (43004010, 1, 'Jesus', 'G2424'), (43004010, 12, 'gift', 'G1431');
)SQL";

// Adds optional stores and a vault to the pane fixture. The order of calls matters: allStores()
// replaces the store registry, so it comes before withVault(), which hands that registry to a
// controller of its own, and before the first show. A test that has already shown something resets
// tree and controller first.
struct RequestsTest : PanesTest {
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultKit::VaultModel> vault;
    Pane shown;

    void SetUp() override {
        // The vault's index reads references with the shipped book table, loaded once per process.
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        // Called for its effect alone: the first use loads the table while the override above
        // points at the shipped resources, before the base SetUp runs.
        VaultKit::BookTable::shared();
        PanesTest::SetUp();
    }
    void TearDown() override {
        // Both presenters are shared by the whole process, so a popover left open by one test
        // would still be there in the next. They are closed while the views they were opened over
        // still exist.
        for (platform::Popover* p : {app::CommentaryPopoverPresenter::shared().popover(),
                                     app::CrossRefsPresenter::shared().popover()})
            p->close();
        // Users go before what they use: the tree shows the controller's layout, and the
        // controller was given a bare pointer to the vault.
        tree.reset();
        controller.reset();
        vault.reset();
        PanesTest::TearDown();
    }
    // Every store of the reading view: commentary and Strong's beside the apparatus.
    void allStores() {
        const QString commentary = resources.path() + "/commentary.sqlite";
        testsupport::buildDatabase(commentary, "commentary.sql");
        testsupport::runSQL(commentary, kJFB);
        const QString strongs = resources.path() + "/strongs.sqlite";
        testsupport::buildDatabase(strongs, "strongs.sql");
        testsupport::runSQL(strongs, kWords);
        // Made anew once both files are in place, so that the registry finds them. The previous
        // registry is destroyed here, which is why no controller using it may be left.
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    // A vault with these notes, indexed, behind the controller.
    void withVault(const QMap<QString, QByteArray>& notes) {
        ASSERT_TRUE(
            QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json"));
        // Keys are paths relative to the vault and may name a folder: for "Studies/Love.md" the
        // folder "Studies" is created first. The file closes at the end of each pass, so its bytes
        // are on disk before the vault is opened.
        for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
            const QString path = vaultDir.path() + "/" + it.key();
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
        vault = std::make_unique<VaultKit::VaultModel>(settings());
        // Made here and not left to show(), because this controller must know the vault. It gets
        // the registry current at this moment.
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, false);
        controller->persistence().setDebounceInterval(kSaveIntervalMs);
        vault->openVault(vaultDir.path());
        // Opening starts a scan that goes on after the call returns. Dots and note titles come
        // from its index, so the tests wait for its end.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
    }
    // Returns null when the body is no scripture tab or has no chapter view, as in the continuous
    // flow, so callers assert the result before using it. The pane is kept in `shown` for later
    // look-ups by its id.
    DodozadAre::RailTextView* showJohn3(const QString& position = "43003001") {
        shown = pane({tab(TabKind::scripture, position)});
        show(LayoutNode(shown), {900, 600});
        auto* b = qobject_cast<ScriptureTabView*>(view(shown)->body());
        return b && b->chapterView() ? b->chapterView()->textView() : nullptr;
    }
    // The context menu's titles with the words of a verse selected.
    static QStringList menuTitles(DodozadAre::RailTextView* text, const QString& words) {
        QTextCursor found = text->document()->find(words);
        text->setTextCursor(found);
        // The menu is owned here and deleted on return, so its titles are copied out as strings.
        std::unique_ptr<QMenu> menu(text->buildContextMenu(QPoint(0, 0)));
        QStringList titles;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) titles << a->text();
        return titles;
    }
    // Matches the whole title and gives null if there is none. The action belongs to the menu,
    // which must outlive its use.
    static QAction* menuItem(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions())
            if (a->text() == title) return a;
        return nullptr;
    }
    // Several passes, since a queued call may itself queue another that a single pass could leave
    // waiting.
    static void turns() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Reads the note from disk, not from the vault's index. A file that can't be opened gives an
    // empty string.
    QString file(const QString& relPath) const {
        QFile f(vaultDir.path() + "/" + relPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Shows the same chapter three times: with the apparatus alone, with all three stores, and with
// the apparatus taken away again. What is offered must follow the stores at hand.
TEST_F(RequestsTest, EachStoreBringsItsGesturesAndMenuItems) {
    // The pane fixture has the apparatus store only.
    DodozadAre::RailTextView* text = showJohn3();
    ASSERT_TRUE(text);
    // The word lookup is offered even without the Strong's store, which is why the lookup further
    // down has to be harmless.
    EXPECT_TRUE(text->offers(RailRequest::crossRefs) && text->offers(RailRequest::topicClick) &&
                text->offers(RailRequest::topicList) && text->offers(RailRequest::wordLookup));
    EXPECT_FALSE(text->offers(RailRequest::wordStudy) || text->offers(RailRequest::interlinear) ||
                 text->offers(RailRequest::commentaryHub) || text->offers(RailRequest::versePeek));
    EXPECT_EQ(text->noteActions, std::nullopt);  // no vault
    // filter() keeps the titles containing an ellipsis, such as "All Commentators…"; an empty list
    // means that no such item is there.
    EXPECT_EQ(menuTitles(text, "For God so loved").filter("…"), QStringList());
    EXPECT_TRUE(menuTitles(text, "For God so loved").contains("Cross-References"));
    EXPECT_FALSE(menuTitles(text, "For God so loved").contains("View Interlinear"));
    // A Ctrl-click without the Strong's store opens nothing.
    const layout_model::Layout before = controller->layout();
    text->gestures()->lookUpWord(text->verseRef(16), "loved");
    turns();
    // Comparing the whole layout rules out a new tab as well as a change of pane or position.
    EXPECT_EQ(controller->layout(), before);

    // The controller was made with the registry that allStores() is about to replace, so both go
    // first; showJohn3() then builds them again.
    tree.reset();
    controller.reset();
    allStores();
    text = showJohn3();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->offers(RailRequest::wordStudy) && text->offers(RailRequest::interlinear) &&
                text->offers(RailRequest::commentaryHub) && text->offers(RailRequest::versePeek));
    const QStringList titles = menuTitles(text, "For God so loved");
    for (const char* item : {"View Interlinear", "Cross-References", "All Commentators…"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(item))) << item;

    tree.reset();
    controller.reset();
    QFile::remove(resources.path() + "/apparatus.sqlite");
    stores = std::make_unique<desk::StoreRegistry>(false);
    text = showJohn3();
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->offers(RailRequest::crossRefs) || text->offers(RailRequest::topicClick) ||
                 text->offers(RailRequest::topicList));
    EXPECT_TRUE(text->offers(RailRequest::wordStudy) && text->offers(RailRequest::interlinear));
}

TEST_F(RequestsTest, CommentaryPeekAndHubFromTheText) {
    allStores();
    DodozadAre::RailTextView* text = showJohn3();
    ASSERT_TRUE(text && text->offers(RailRequest::versePeek));
    auto& presenter = app::CommentaryPopoverPresenter::shared();
    const QRectF at(20, 20, 30, 14);

    // "commentary.lastSource" unset: the peek prefers jfb, though it comes last in the store.
    settings().remove("commentary.lastSource");
    // John 3:16 has two commentators, yet the peek shows one section, where the hub below lists
    // both.
    text->gestures()->peekCommentary(text->verseRef(16), {at, text});
    ASSERT_TRUE(presenter.content());
    ASSERT_EQ(presenter.content()->shownSections().size(), 1);
    EXPECT_EQ(presenter.content()->shownSections().first().id, "jfb");
    EXPECT_EQ(presenter.popover()->behavior(), platform::Popover::Behavior::transient);

    // `compare` says whether the side-by-side button exists: it needs two commentators, so 3:17
    // with one has none and 3:16 with two has it.
    struct Case {
        std::int64_t verse;
        qsizetype sections;
        bool compare;
    } cases[] = {{17, 1, false}, {16, 2, true}};
    for (const Case& c : cases) {
        text->gestures()->showCommentaries(text->verseRef(c.verse), {at, text});
        app::CommentaryPopoverView* hub = presenter.content();
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->titleText(), "Commentaries — John 3:" + QString::number(c.verse));
        EXPECT_EQ(hub->shownSections().size(), c.sections);
        EXPECT_EQ(hub->sideBySideButton() != nullptr, c.compare) << c.verse;
        // Every commentator of the store is counted, also those with nothing here.
        bool counted = false;
        // The label is found by its text: countLine(1, 4) for 3:17 and countLine(2, 4) for 3:16,
        // where 4 is the three commentators of the fixture plus jfb.
        for (QLabel* label : hub->findChildren<QLabel*>())
            counted |= label->text() == desk::CommentaryPopoverState::countLine(c.sections, 4);
        EXPECT_TRUE(counted) << c.verse;
    }
}

TEST_F(RequestsTest, OutcomesActivateThePaneFirst) {
    Pane a = pane({tab(TabKind::scripture, "1001001")});
    Pane b = pane({tab(TabKind::scripture, "43003001")});
    show(split(a, b), {1200, 500});
    // The cases run in order on the same tab. 19151000 is book 19, chapter 151, verse 0; the
    // chapter is brought back to the last psalm and the verse to 1, giving 19150001. 70001001
    // names book 70, beyond the 66, so the tab stays where the first case left it, though its pane
    // is still activated.
    struct Case {
        std::function<void()> outcome;
        QString position;  // of b's tab afterwards
    } cases[] = {
        {[&] { app::ScripturePopoverPresenter::openCrossReference(*controller, b.id, 19151000); },
         "19150001"},
        {[&] { app::ScripturePopoverPresenter::openCrossReference(*controller, b.id, 70001001); },
         "19150001"},
        {[&] { app::ScripturePopoverPresenter::openVerse(*controller, b.id, 43003016); }, "43003016"},
    };
    for (const Case& c : cases) {
        // The other pane is made active before each outcome, so that the outcome itself has to
        // switch to b.
        controller->setActivePaneID(a.id);
        settle();
        c.outcome();
        turns();
        settle();
        EXPECT_EQ(controller->activePaneID(), b.id);
        EXPECT_EQ(controller->layout().pane(b.id)->activeTabDescriptor()->position, c.position);
        EXPECT_EQ(controller->layout().pane(a.id)->tabs[0].position, "1001001");
    }
}

TEST_F(RequestsTest, WordLookupOpensTheWorkbenchOfTheActivePane) {
    allStores();
    DodozadAre::RailTextView* text = showJohn3();
    ASSERT_TRUE(text && text->offers(RailRequest::wordLookup));
    text->gestures()->lookUpWord(text->verseRef(16), "");  // a token of punctuation only
    turns();
    EXPECT_EQ(controller->layout().pane(shown.id)->tabs.size(), 1);
    // The capital is deliberate: the verse reads "loved", and the lookup must still find G25.
    text->gestures()->lookUpWord(text->verseRef(16), "Loved");
    turns();
    const auto workbench = controller->layout().pane(shown.id)->activeTabDescriptor();
    ASSERT_TRUE(workbench);
    EXPECT_EQ(workbench->kind, TabKind::workbench);
    EXPECT_EQ(workbench->position, "G25");
}

TEST_F(RequestsTest, NoteDotsAndTheContextMenusNoteEntries) {
    // Love.md refers to two verses, Romans 1.md to none, and Whole.md to the chapter as a whole.
    // Dots are expected on 16 and 17 alone and one note on 16, so a reference to a whole chapter
    // marks no single verse.
    withVault({{"Studies/Love.md", "---\nrefs: [John 3:16-17]\n---\nOn love.\n"},
               {"Studies/Romans 1.md", "# Romans 1\n"},
               {"Whole.md", "---\nrefs: [John 3]\n---\n"}});
    Pane reading = pane({tab(TabKind::scripture, "43003001")});
    Pane notes = pane({tab(TabKind::scripture, "1001001")});
    show(split(reading, notes), {1400, 600});
    // Looks the text view up at each use, since a pointer kept across the layout changes below
    // could outlive its body.
    auto text = [&] {
        auto* b = qobject_cast<ScriptureTabView*>(view(reading)->body());
        return b && b->chapterView() ? b->chapterView()->textView() : nullptr;
    };
    ASSERT_TRUE(text() && text()->noteActions);
    EXPECT_EQ(text()->noteActions->sortedDotVerses(), QList<std::int64_t>({16, 17}));
    ASSERT_EQ(text()->noteActions->notes(16).size(), 1);
    EXPECT_EQ(text()->noteActions->notes(16).first().title, "Love");
    // Nothing opened yet: no append entry.
    EXPECT_EQ(menuTitles(text(), "For God so loved").mid(0, 2),
              QStringList({"New Note on John 3:16", "Capture to Today’s Note"}));

    // The note opened last is the append target; shown in a note view, the verse goes to it.
    controller->opener().openNote("Studies/Romans 1.md", notes.id);
    settle();
    // Whether the note is shown decides the way an append takes: a notification to its view here,
    // a write to the file further down.
    ASSERT_TRUE(controller->shownNotes().contains("Studies/Romans 1.md"));
    // Created after the note is opened, so that notifications from the opening are not recorded.
    QSignalSpy posted(&platform::AppNotifications::shared(), &platform::AppNotifications::posted);
    {
        text()->setTextCursor(text()->document()->find("For God so loved"));
        std::unique_ptr<QMenu> menu(text()->buildContextMenu(QPoint(0, 0)));
        QAction* append = menuItem(menu.get(), "Append to “Romans 1”");
        ASSERT_TRUE(append);
        append->trigger();
    }
    turns();
    // Other notifications may be posted too, so the last one is examined and the exact count is
    // left open.
    ASSERT_GE(posted.count(), 1);
    EXPECT_EQ(posted.last().at(0).toString(), "appendToNote");
    EXPECT_EQ(posted.last().at(1).toMap().value("relPath").toString(), "Studies/Romans 1.md");

    // Not shown any more: straight into the file.
    controller->opener().closeNoteTabs("Studies/Romans 1.md");
    settle();
    turns();
    ASSERT_FALSE(controller->shownNotes().contains("Studies/Romans 1.md"));
    // Read again rather than taken from the fixture's text, so the check holds even if the note
    // view has saved the file. With "# Romans 1\n" unchanged, the result begins "# Romans 1\n\n>
    // For God sent not his Son".
    const QString before = file("Studies/Romans 1.md");
    text()->noteActions->append(17, "For God sent not his Son");
    turns();
    EXPECT_TRUE(file("Studies/Romans 1.md").startsWith(before + "\n> For God sent not his Son"));

    // A new note on a verse opens in the active pane.
    controller->setActivePaneID(reading.id);
    settle();
    text()->noteActions->capture(16, QString());
    turns();
    settle();
    const auto opened = controller->layout().pane(reading.id)->activeTabDescriptor();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, TabKind::note);
    // The colon of John 3:16 is a full stop in the file name. The folder in front of it is left
    // open by the check.
    EXPECT_TRUE(opened->resourceID.endsWith("John 3.16.md"));
}

TEST_F(RequestsTest, AContinuousRowAsksForItsOwnChapter) {
    allStores();
    // A vault without notes is enough for the rows to have note actions.
    withVault({});
    settings().setValue("readingFlow", "continuous");
    shown = pane({tab(TabKind::scripture, "43003001")});
    show(LayoutNode(shown), {900, 600});
    auto* b = qobject_cast<ScriptureTabView*>(view(shown)->body());
    ASSERT_TRUE(b && b->continuousView());
    app::ContinuousReadingView* column = b->continuousView();
    // The column may already have added John 4 by itself; it is asked for only if the row is
    // missing.
    if (!column->row({43, 4})) column->appendNextChapter();
    ASSERT_TRUE(testsupport::waitUntil([&] { return column->row({43, 4}) != nullptr; }));
    DodozadAre::RailTextView* row = column->row({43, 4})->textView();

    ASSERT_TRUE(row->noteActions);
    // The tab stands at John 3, so a title, popover or lookup that took the tab's chapter instead
    // of the row's would name John 3:10.
    EXPECT_EQ(row->noteActions->captureEntryTitle(10), "New Note on John 4:10");
    row->gestures()->showCrossReferences(row->verseRef(10), {QRectF(10, 10, 30, 12), row});
    ASSERT_TRUE(app::CrossRefsPresenter::shared().content());
    EXPECT_EQ(app::CrossRefsPresenter::shared().content()->title(), "Cross-References — John 4:10");
    row->gestures()->lookUpWord(row->verseRef(10), "gift");
    turns();
    const auto workbench = controller->layout().pane(shown.id)->activeTabDescriptor();
    ASSERT_TRUE(workbench);
    EXPECT_EQ(workbench->position, "G1431");
}

}  // namespace
}  // namespace panestest
