// The screenshot mode's flags, beacons, captures, desk resets, sample vault and scene skips, driven
// offscreen over the fixture databases with every wait shortened to one pass of the event loop.
#include "DodozadAre/RailTextView.h"
#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/AppPaths.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "tools/capture/MarketingShoot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

namespace {

using app::MarketingShoot;
using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::Split;
using layout_model::TabDescriptor;
using layout_model::TabKind;

// A file that can't be opened and an empty file both give an empty string, so a comparison with
// expected text fails in either case instead of crashing.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Names come back without their folder, sorted by name, with subfolders left out. Expected lists
// in the tests must therefore be in name order, not in the order of capture. A folder that does
// not exist gives an empty list.
QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names;
}

TEST(MarketingShootFlags, AreExactWholeArgumentsAndSocialWins) {
    QTemporaryDir temporary;
    platform::AppPaths::setTemporaryFolderOverride(temporary.path());
    // Read after the override is set, and through AppPaths rather than from the QTemporaryDir, so
    // the expected folders start from the same base that outputFolder sees.
    const QString base = platform::AppPaths::temporaryFolder();
    struct Case {
        QStringList args;
        std::optional<QString> folder;
    } cases[] = {
        {{"/usr/bin/tovramere-study", "-marketing-shots"}, base + "/marketing-shots"},
        {{"/usr/bin/tovramere-study", "-social-shots"}, base + "/social-shots"},
        {{"/usr/bin/tovramere-study", "-marketing-shots", "-social-shots"}, base + "/social-shots"},
        {{"/usr/bin/tovramere-study", "--marketing-shots"}, std::nullopt},
        {{"/usr/bin/tovramere-study", "-Marketing-Shots"}, std::nullopt},
        {{"/usr/bin/tovramere-study", "-marketing-shots=x"}, std::nullopt},
        {{"/usr/bin/tovramere-study"}, std::nullopt},
    };
    // An absent folder is compared as nullopt, so a rejected spelling can't pass by returning an
    // empty path. The arguments are printed on failure because the rows share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(MarketingShoot::outputFolder(platform::LaunchFlags(c.args)), c.folder)
            << c.args.join(" ").toStdString();
    // This test has no fixture to clean up after it. Without this line, later tests in the process
    // would still be sent to a folder that is deleted along with `temporary`.
    platform::AppPaths::setTemporaryFolderOverride({});
}

TEST(MarketingShootFlags, ListFormEscapesQuotesBackslashesAndControls) {
    struct Case {
        QStringList elements;
        QString text;
    } cases[] = {
        {{}, "[]"},
        {{"/usr/bin/tovramere-study", "-marketing-shots"},
         R"(["/usr/bin/tovramere-study", "-marketing-shots"])"},
        {{"Tovramere Study:true"}, R"(["Tovramere Study:true"])"},
        {{"say \"hi\"", "C:\\dir"}, R"(["say \"hi\"", "C:\\dir"])"},
        {{"two\nlines\t", QString("bell") + QChar(7)}, R"(["two\nlines\t", "bell\u0007"])"},
    };
    for (const Case& c : cases) EXPECT_EQ(MarketingShoot::listForm(c.elements), c.text);
}

TEST(MarketingShootFlags, OffsetTextAndWindowFrame) {
    // Whole numbers keep one decimal, so 10 and 20 give "10.0,20.0". The popover test below reads
    // the same form back from a file.
    EXPECT_EQ(MarketingShoot::offsetText(10, 20), "10.0,20.0");
    EXPECT_EQ(MarketingShoot::offsetText(412, 318.5), "412.0,318.5");
    EXPECT_EQ(MarketingShoot::offsetText(-3, 0.1), "-3.0,0.1");
    // The argument is a content height, and the frame is 54 taller: 567 + 54 = 621 and 895 + 54 =
    // 949. Position and width stay the same whatever the height.
    EXPECT_EQ(MarketingShoot::windowFrame(567), QRect(60, 60, 1440, 621));
    EXPECT_EQ(MarketingShoot::windowFrame(895), QRect(60, 60, 1440, 949));
}

// The rows peel off one preference at a time. With all four tags, t3 wins over t2 although both
// are at 43008012 and t2 comes first, because its name begins with Light; t4 would match too but
// comes later. Without the Light tags, the verse itself decides, and t2 beats the earlier t1.
TEST(MarketingShootFlags, TopicTagChoice) {
    const corpus::TopicTag early{43008002, "t1", "Teaching", 3, {}};
    const corpus::TopicTag atVerse{43008012, "t2", "Jesus, Sayings of", 3, {}};
    const corpus::TopicTag light{43008012, "t3", "Light, Spiritual", 3, {}};
    const corpus::TopicTag light2{43008012, "t4", "Lights", 3, {}};
    struct Case {
        QList<corpus::TopicTag> tags;
        std::optional<QString> chosen;
    } cases[] = {
        {{early, atVerse, light, light2}, "t3"},
        {{early, atVerse}, "t2"},
        {{early}, "t1"},  // no tag at John 8:12: the chapter's first
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto tag = MarketingShoot::chooseTopicTag(c.tags);
        EXPECT_EQ(tag ? std::optional<QString>(tag->topicID) : std::nullopt, c.chosen);
    }
}

// A desk over the fixture databases, a private temporary folder and a shoot whose waits are one
// pass of the event loop.
class MarketingShootTest : public ::testing::Test {
protected:
    // The three folders are declared before the objects that use them, so they are also destroyed
    // after them.
    testsupport::TempHome home;
    QTemporaryDir resources;
    QTemporaryDir temporary;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<MarketingShoot> shoot;
    // Filled by the hooks set in newShoot: the announced lines, and the statuses the shoot would
    // have ended the process with.
    QStringList shots;
    QList<int> exits;

    void SetUp() override { SetUpDesk(true, false); }

    // The folder overrides and the databases must be in place before the objects are built, since
    // StoreRegistry is given no path of its own. Leaving out a database is how a test gets a desk
    // without that store.
    void SetUpDesk(bool apparatus, bool commentary) {
        platform::Resources::setFolderOverride(resources.path());
        platform::Settings::resetStandard(home.settingsFile());
        platform::AppPaths::setTemporaryFolderOverride(temporary.path());
        const QString kjv = resources.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(kjv, "kjv_core.sql");
        if (apparatus) {
            const QString path = resources.path() + "/apparatus.sqlite";
            testsupport::buildDatabase(path, "apparatus.sql");
            // These rows belong to 43008012, the verse the peek scene moves to. They give the
            // cross-reference and topic popovers something to show; the topic's name starts with
            // Light, which chooseTopicTag prefers.
            testsupport::runSQL(path,
                                "INSERT INTO xrefs VALUES (43008012, 43001004, 80), (43008012, 43001009, 60);"
                                "INSERT INTO topics VALUES (43008012, 'light', 'Light', 2, '');");
        }
        if (commentary) testsupport::buildDatabase(resources.path() + "/commentary.sqlite", "commentary.sql");
        reader = std::make_unique<desk::ReaderModel>(kjv, resources.path() + "/no-chapters",
                                                     platform::Settings::standard(), false);
        stores = std::make_unique<desk::StoreRegistry>(true);
        vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        // The controller is handed the reader, the vault and the stores without owning them, so it
        // is built after them and must be gone before them.
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, true);
        newShoot({"tovramere-study", "-social-shots"});
    }

    // Replaces the current shoot. The window callback reads the `windows` member whenever it is
    // called, so a window added after this point is still seen. The exit hook records the status
    // and returns, which keeps the test process alive.
    void newShoot(const QStringList& args) {
        shoot = std::make_unique<MarketingShoot>(
            platform::LaunchFlags(args), [this] { return windows; }, 0.0);
        shoot->announce = [this](const QString& line) { shots.append(line); };
        shoot->exitProcess = [this](int status) { exits.append(status); };
    }

    // Takes things down in the reverse order of SetUpDesk, users before what they use, and lifts
    // the folder overrides last of all. The palette belongs to the whole application, so one left
    // behind by a scene would colour the next test's windows.
    void TearDown() override {
        shoot.reset();
        controller.reset();
        vault.reset();
        stores.reset();
        reader.reset();
        platform::Resources::setFolderOverride({});
        platform::AppPaths::setTemporaryFolderOverride({});
        qApp->setPalette(QPalette());
    }

    // Runs a task of the shoot to its end.
    void runToEnd(app::ShootTask task) {
        // The flag is set by the sequencer's completion callback, not when start returns. Waiting
        // for it lets the caller check the desk and the files once the whole task is over.
        bool done = false;
        shoot->sequencer().start(std::move(task), [&done] { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
    }

    void replaceLayout(const LayoutNode& root) { controller->replaceLayout(Layout(root)); }
    // Two tabs of the same kind made here are told apart by their ids, which is what the reset and
    // workspace tests compare.
    static TabDescriptor tab(TabKind kind) { return TabDescriptor::make(kind, {}, std::nullopt, {}); }
    static LayoutNode twoPanes(Pane first, Pane second) {
        return LayoutNode(Split{layout_model::Axis::horizontal, 0.5, LayoutNode(first), LayoutNode(second)});
    }

    // Nothing creates this folder here. Tests that call a capture or a scene and then look at its
    // files make it first with mkpath.
    QString output() const { return temporary.path() + "/out"; }

    // Stays empty unless a test fills it, and an empty list is what makes `run` end with status 1.
    QList<QWidget*> windows;
};

TEST_F(MarketingShootTest, ResetDeskKeepsTheFirstScriptureTabInTreeOrder) {
    const TabDescriptor map = tab(TabKind::map), first = tab(TabKind::scripture),
                        second = tab(TabKind::scripture);
    // The map stands before the scripture tab in the left pane, and another scripture tab waits on
    // the right. Keeping simply the first tab, or the last scripture tab, would therefore fail.
    replaceLayout(twoPanes(Pane(QUuid::createUuid(), {map, first}), Pane(QUuid::createUuid(), {second})));
    runToEnd(shoot->resetDesk(controller.get()));
    const QList<Pane> panes = controller->layout().panes();
    ASSERT_EQ(panes.size(), 1);
    ASSERT_EQ(panes[0].tabs.size(), 1);
    EXPECT_EQ(panes[0].tabs[0].id, first.id);
}

TEST_F(MarketingShootTest, ResetDeskWithoutScriptureKeepsTheUnclosableTabAndAddsOne) {
    const TabDescriptor map = tab(TabKind::map), notes = tab(TabKind::notes);
    // With no scripture tab to keep, the map closes and takes its pane with it. Notes is then the
    // last tab left and stays, and the new scripture tab goes in behind it, which makes two tabs
    // in one pane.
    replaceLayout(twoPanes(Pane(QUuid::createUuid(), {map}), Pane(QUuid::createUuid(), {notes})));
    runToEnd(shoot->resetDesk(controller.get()));
    const QList<Pane> panes = controller->layout().panes();
    ASSERT_EQ(panes.size(), 1);
    ASSERT_EQ(panes[0].tabs.size(), 2);
    EXPECT_EQ(panes[0].tabs[0].id, notes.id);
    EXPECT_EQ(panes[0].tabs[1].kind, TabKind::scripture);
}

TEST_F(MarketingShootTest, SizeWindowGivesTheFrameAtSixtySixty) {
    QWidget window;
    window.show();
    runToEnd(shoot->sizeWindow(&window, 567));
    EXPECT_EQ(window.geometry(), QRect(60, 60, 1440, 621));
}

// The second run finds the vault and the note of the first. A single file name afterwards shows
// that the note was not added again under another name.
TEST_F(MarketingShootTest, SampleVaultTwiceLeavesOneNoteOfSixteenLines) {
    runToEnd(shoot->prepareSampleVault(vault.get()));
    runToEnd(shoot->prepareSampleVault(vault.get()));
    const QString vaultFolder = platform::AppPaths::temporaryFolder() + "/marketing-vault";
    ASSERT_TRUE(vault->vaultURL().has_value());
    EXPECT_EQ(*vault->vaultURL(), vaultFolder);
    const QString notes = vaultFolder + "/" + vault->notesFolder();
    EXPECT_EQ(filesIn(notes), QStringList{"The light of the world.md"});
    const QString text = readText(notes + "/The light of the world.md");
    EXPECT_EQ(text, MarketingShoot::sampleNote());
    const QStringList lines = text.split('\n');
    // Splitting gives one piece more than there are newlines, so 16 pieces mean 15 newlines and no
    // newline at the end; a final one would add an empty seventeenth piece.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "# The light of the world");
    EXPECT_TRUE(lines[5].startsWith("> Then spake Jesus") && lines[5].endsWith("world:"));
    EXPECT_TRUE(lines[7].endsWith("of life."));
    EXPECT_EQ(lines[15], "#john #i-am #feast-of-tabernacles");
    // The note must stay plain ASCII: a curly quote or a long dash in the sample text would fail
    // here.
    for (const QChar c : text) EXPECT_LT(c.unicode(), 128);
    // This path is relative to the vault, unlike `notes` above, which includes the vault folder.
    EXPECT_EQ(MarketingShoot::sampleNotePath(*vault), vault->notesFolder() + "/The light of the world.md");
}

TEST_F(MarketingShootTest, ShotIsAnnouncedEvenWhenTheWriteFails) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    // A plain file stands where a parent folder would have to be, so the shots folder can't be
    // created and the image can't be saved.
    QFile blocker(temporary.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = blocker.fileName() + "/shots";
    shoot->captureWindow(&window, folder, "mkt-x-dark");
    EXPECT_EQ(shots, QStringList{"SHOT " + folder + "/mkt-x-dark.png"});
    EXPECT_FALSE(QFile::exists(folder + "/mkt-x-dark.png"));

    shots.clear();
    QDir().mkpath(output());
    shoot->captureWindow(&window, output(), "mkt-x-dark");
    EXPECT_EQ(shots, QStringList{"SHOT " + output() + "/mkt-x-dark.png"});
    EXPECT_EQ(QImage(output() + "/mkt-x-dark.png").size(), QSize(200, 100));
}

TEST_F(MarketingShootTest, PopoverCaptureTakesOtherWindowsOverSixtyWideInShowingOrder) {
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QDir().mkpath(output());
    // With no popover open, the window image is the whole result. It stays in the folder and so
    // turns up again in the longer list below.
    shoot->captureWithPopovers(&window, output(), "peek");
    EXPECT_EQ(filesIn(output()), QStringList{"mkt-peek-dark.png"});

    // The size is fixed after the content is set, so that the content can't change the width under
    // test. The popover has no parent, and the returned pointer owns it.
    auto popover = [](int width, bool content) {
        auto* p = new platform::Popover;
        if (content) p->setContentWidget(new QLabel("In him was life"));
        p->setFixedSize(width, 80);
        return std::unique_ptr<platform::Popover>(p);
    };
    // The narrow one has no content either: were it collected, it would shift the numbering.
    auto narrow = popover(60, false), wider = popover(61, true), empty = popover(200, false),
         placed = popover(200, true);
    // The order of showing sets the numbers. The narrow one is not collected, so wider is 0, empty
    // is 1 and placed is 2. The empty one uses up its number but has nothing to photograph, which
    // is why the files jump from pop0 to pop2.
    for (platform::Popover* p : {narrow.get(), wider.get(), empty.get(), placed.get()}) {
        p->move(700, 100);
        p->show();
    }
    // Guards the limit itself: 60 must be left out and 61 taken. If the platform changed either
    // width, the test would prove nothing.
    ASSERT_EQ(narrow->width(), 60);
    ASSERT_EQ(wider->width(), 61);
    // The placed popover's content stands 10 right of and 20 below the window's top-left.
    const QPoint contentAt = placed->contentWidget()->mapToGlobal(QPoint(0, 0));
    // The popover's own margins are unknown, so it is moved by the gap between where its content
    // is and where it should be. The window stands at 100,100, so 110,120 gives the offset 10,20.
    placed->move(placed->pos() + QPoint(110, 120) - contentAt);
    ASSERT_EQ(placed->contentWidget()->mapToGlobal(QPoint(0, 0)), QPoint(110, 120));

    shoot->captureWithPopovers(&window, output(), "crossrefs");
    EXPECT_EQ(filesIn(output()),
              (QStringList{"mkt-crossrefs-dark.png", "mkt-crossrefs-pop0.png", "mkt-crossrefs-pop0.txt",
                           "mkt-crossrefs-pop2.png", "mkt-crossrefs-pop2.txt", "mkt-peek-dark.png"}));
    EXPECT_EQ(readText(output() + "/mkt-crossrefs-pop2.txt"), "10.0,20.0");
    // The image is the size of the content, not of the 200 by 80 popover around it.
    EXPECT_EQ(QImage(output() + "/mkt-crossrefs-pop2.png").size(), placed->contentWidget()->size());
    // Only the window image is announced.
    EXPECT_EQ(shots.size(), 2);
}

TEST_F(MarketingShootTest, FindReadingTextViewSkipsHiddenOnes) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* hidden = new DodozadAre::RailTextView;
    auto* holder = new QWidget;
    auto* shown = new DodozadAre::RailTextView(holder);
    // The hidden view comes first, so a search that stops at the first match would return it. The
    // visible one sits inside a holder, so looking at direct children alone would miss it.
    layout->addWidget(hidden);
    layout->addWidget(holder);
    hidden->hide();
    window.show();
    EXPECT_EQ(MarketingShoot::findReadingTextView(&window), shown);
    shown->hide();
    EXPECT_EQ(MarketingShoot::findReadingTextView(&window), nullptr);
}

TEST_F(MarketingShootTest, RunWithoutAWindowEndsWithStatusOneAndAnEmptyBeacon) {
    // The task has to finish by itself after asking to exit, because the exit hook returns here.
    // The beacon must be written before that, and `run` has to create the output folder, since the
    // test does not.
    runToEnd(shoot->run(output(), controller.get(), vault.get()));
    EXPECT_EQ(exits, QList<int>{1});
    EXPECT_EQ(readText(output() + "/beacon-task.txt"), "windows=[]");
}

TEST_F(MarketingShootTest, StartWithoutAFlagDoesNothing) {
    const auto started =
        MarketingShoot::start(platform::LaunchFlags({"tovramere-study", "--marketing-shots"}), *controller,
                              vault.get(), [] { return QList<QWidget*>{}; });
    // Two dashes are not the flag, so no shoot is made. Files and folders are both checked, since
    // creating an empty output folder would already count as doing something.
    EXPECT_EQ(started, nullptr);
    EXPECT_TRUE(filesIn(platform::AppPaths::temporaryFolder()).isEmpty());
    EXPECT_TRUE(
        QDir(platform::AppPaths::temporaryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MarketingShootTest, SocialNotesSceneOpensTheSampleNoteBesideTheReader) {
    QWidget window;
    window.show();
    QDir().mkpath(output());
    runToEnd(shoot->socialNotesScene(controller.get(), vault.get(), &window, output()));
    const QList<Pane> panes = controller->layout().panes();
    ASSERT_EQ(panes.size(), 2);
    EXPECT_EQ(panes[0].tabs.size(), 1);
    EXPECT_EQ(panes[0].tabs[0].kind, TabKind::scripture);
    ASSERT_EQ(panes[1].tabs.size(), 2);
    EXPECT_EQ(panes[1].tabs[0].kind, TabKind::notes);
    EXPECT_EQ(panes[1].tabs[1].kind, TabKind::note);
    EXPECT_EQ(panes[1].tabs[1].resourceID, MarketingShoot::sampleNotePath(*vault));
    EXPECT_EQ(panes[1].tabs[1].state.value("noteMode"), "read");
    EXPECT_EQ(controller->navigator().currentVerseID(), 43008012);
    // The scene changes the standard settings, which SetUpDesk has pointed at a file in the
    // temporary home.
    EXPECT_EQ(platform::Settings::standard().doubleValue("bodySize"), 15.0);
    EXPECT_EQ(window.geometry(), QRect(60, 60, 1440, 621));
    EXPECT_EQ(filesIn(output()), (QStringList{"mkt-notes-dark.png", "mkt-notes-light.png"}));
}

TEST_F(MarketingShootTest, PanesSceneBuildsFourPanes) {
    QWidget window;
    window.show();
    QDir().mkpath(output());
    // This desk has neither a commentary nor a dictionary database, yet both panes are expected:
    // the scene lays out its tabs whether or not their stores are there.
    runToEnd(shoot->socialPanesScene(controller.get(), &window, output()));
    const QList<Pane> panes = controller->layout().panes();
    ASSERT_EQ(panes.size(), 4);
    // Tree order: reading over dictionary on the left, commentary over map on the right.
    const QList<TabKind> kinds{panes[0].tabs[0].kind, panes[1].tabs[0].kind, panes[2].tabs[0].kind,
                               panes[3].tabs[0].kind};
    EXPECT_EQ(kinds,
              (QList<TabKind>{TabKind::scripture, TabKind::dictionary, TabKind::commentary, TabKind::map}));
    EXPECT_EQ(panes[1].tabs[0].position, "tabernacles-feast-of");
    EXPECT_EQ(panes[1].tabs[0].state.value("dict"), "easton");
    EXPECT_EQ(controller->navigator().currentVerseID(), 43008001);
    EXPECT_EQ(filesIn(output()), (QStringList{"mkt-panes-dark.png", "mkt-panes-light.png"}));
}

TEST_F(MarketingShootTest, WorkspaceKeepsEveryScriptureTabAndAnUnclosableMap) {
    QWidget window;
    window.show();
    const TabDescriptor first = tab(TabKind::scripture), second = tab(TabKind::scripture);
    replaceLayout(twoPanes(Pane(QUuid::createUuid(), {first, tab(TabKind::map)}),
                           Pane(QUuid::createUuid(), {tab(TabKind::notes), second})));
    runToEnd(shoot->marketingWorkspaceScene(controller.get(), &window, output()));
    QList<QUuid> scripture;
    for (const Pane& pane : controller->layout().panes())
        for (const TabDescriptor& t : pane.tabs)
            if (t.kind == TabKind::scripture) scripture.append(t.id);
    EXPECT_EQ(scripture, (QList<QUuid>{first.id, second.id}));
    // Two panes survive, one for each scripture tab, and the scene adds three: 2 + 3 = 5. The
    // map-only desk below gives 1 + 3 = 4.
    EXPECT_EQ(controller->layout().panes().size(), 5);

    // A desk whose only tab is a map keeps it and gets no scripture tab.
    const TabDescriptor map = tab(TabKind::map);
    replaceLayout(LayoutNode(Pane(QUuid::createUuid(), {map})));
    runToEnd(shoot->marketingWorkspaceScene(controller.get(), &window, output()));
    const QList<Pane> panes = controller->layout().panes();
    ASSERT_EQ(panes.size(), 4);
    EXPECT_EQ(panes[0].tabs.size(), 1);
    EXPECT_EQ(panes[0].tabs[0].id, map.id);
}

// A window with a reading text view, the popover scenes' anchor.
struct ReadingWindow {
    // The window is shown in the constructor because findReadingTextView passes over hidden views.
    // The layout makes the text view a child of the window, which deletes it.
    QWidget window;
    ReadingWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new DodozadAre::RailTextView);
        window.show();
    }
};

TEST_F(MarketingShootTest, PeekWithoutCommentaryStillPhotographsTheCrossReferences) {
    // Checks the premise first: with a commentary present, the missing peek files below would mean
    // something else.
    ASSERT_EQ(stores->commentary(), nullptr);
    ReadingWindow reading;
    QDir().mkpath(output());
    runToEnd(shoot->peekScenes(controller.get(), &reading.window, output()));
    const QStringList files = filesIn(output());
    EXPECT_TRUE(files.contains("mkt-crossrefs-dark.png")) << files.join(' ').toStdString();
    EXPECT_TRUE(files.contains("mkt-crossrefs-pop0.png"));
    EXPECT_TRUE(files.filter("peek").isEmpty());
    EXPECT_EQ(controller->navigator().currentVerseID(), 43008012);
    // The height follows the same rule as windowFrame: 800 + 54 = 854.
    EXPECT_EQ(reading.window.geometry(), QRect(60, 60, 1440, 854));

    runToEnd(shoot->topicsScene(controller.get(), &reading.window, output()));
    // The images of the peek run are still in the folder, so this looks for one name instead of
    // comparing the whole list.
    EXPECT_TRUE(filesIn(output()).contains("mkt-topics-pop0.png"));
}

class MarketingShootNoStoresTest : public MarketingShootTest {
protected:
    // The stores are chosen before the test body runs, so a desk without them needs its own SetUp
    // rather than a call inside the test.
    void SetUp() override { SetUpDesk(false, false); }
};

TEST_F(MarketingShootNoStoresTest, NeitherStoreSkipsEveryPopoverScene) {
    ASSERT_EQ(stores->apparatus(), nullptr);
    ReadingWindow reading;
    QDir().mkpath(output());
    runToEnd(shoot->peekScenes(controller.get(), &reading.window, output()));
    runToEnd(shoot->topicsScene(controller.get(), &reading.window, output()));
    // Even the window image must be missing. A scene without its store stops before any capture,
    // and so nothing is announced either.
    EXPECT_TRUE(filesIn(output()).isEmpty());
    EXPECT_TRUE(shots.isEmpty());
}

}  // namespace
