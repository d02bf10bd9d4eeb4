/*
 * Sends the router what reaches the application from outside: links, search results, spoken or
 * typed passages and command-line requests. It then checks where the reader stands, which notes
 * were asked for and what reply comes back. The fixture opens a vault, builds a live desk
 * controller over it and hands that controller to the router together with a callback that records
 * notes. Many cases first put the reader at a known verse, so that a request which should be
 * ignored shows as an unchanged position. The recorded notes outlast a single case and are cleared
 * before the next one.
 */
#include "DeskFixture.h"
#include "VaultKit/VaultModel.h"
#include "desk/AppRouter.h"
#include "layout_model/SeedLayouts.h"

#include <QObject>

using desk::AppRouter;
using desk::SessionModel;

namespace {

// The router over a live desk controller on the fixture scripture (Genesis, Psalms, Song of Solomon, John,
// Revelation), with the notes it was asked to open recorded.
struct AppRouterTest : desktest::DeskTest {
    // The vault whose notes the links name.
    QTemporaryDir vaultDir;
    // Declared before the controller, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the controller goes first.
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<desk::LayoutController> controller;
    AppRouter router;
    // Filled by the callback set in SetUp and not emptied by the router.
    QStringList openedNotes;

    // The base set-up runs first because the settings, reader and stores used below belong to the
    // base fixture.
    void SetUp() override {
        DeskTest::SetUp();
        // The reference grammar reads the book table from the resource folder.
        QFile::copy(QStringLiteral(TOVRAMERE_SOURCE_DIR "/resources/books.json"),
                    resources.path() + "/books.json");
        // The reference grammar reads its book table from the resource folder on first use.
        QFile::copy(QStringLiteral(TOVRAMERE_SOURCE_DIR "/resources/books.json"),
                    resources.path() + "/books.json");
        // The odd names are deliberate samples: "a+b.md" shows whether a plus sign in a link
        // survives decoding, and "..x.md" begins with two dots without being a step to the parent
        // folder.
        for (const char* note :
             {"Study Notes/Romans.md", "a+b.md", "Notes/x.md", "Notes/..x.md", "Romans.md"})
            desktest::writeFile(vaultDir.path() + "/" + note, "# Note\n");
        // The vault is opened before the controller that is given it is built.
        vault = std::make_unique<VaultKit::VaultModel>(*settings);
        vault->openVault(vaultDir.path());
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, true);
        router.controller = controller.get();
        // Recording replaces the real opening, so most note tests see exactly which path got
        // through, without tabs being involved.
        router.openNote = [this](const QString& path) { openedNotes.append(path); };
    }
    // The place as one number, book * 1000000 + chapter * 1000 + verse; Genesis 1:1 is 1001001.
    std::int64_t position() const { return controller->navigator().currentVerseID(); }
};

}  // namespace

TEST_F(AppRouterTest, VerseLinks) {
    const struct {
        const char* url;
        std::int64_t expected;  // 0: ignored
    } cases[] = {
        {"tovramere://verse/43003016", 43003016},
        {"tovramere://verse/+43003016", 43003016},
        {"tovramere://verse/%2B43003016", 43003016},
        {"tovramere://verse/43003016/", 43003016},
        {"tovramere://verse/x/43003016?from=notes", 43003016},
        {"tovramere://verse/43003000", 43003001},  // verse 0 reads as verse 1
        {"tovramere://verse/19151001", 19150001},  // clamped to the last psalm
        {"tovramere://verse/1000000", 0},          // chapter 0
        {"tovramere://verse/999999", 0},
        {"tovramere://verse/67000000", 0},
        {"tovramere://verse/-43003016", 0},
        {"tovramere://verse/43003016x", 0},
        {"tovramere://verse/ 43003016", 0},
        {"tovramere://verse/99999999999999999999", 0},
        {"tovramere://verse/", 0},
        {"tovramere://verse", 0},
        {"tovramere:///43003016", 0},       // no host
        {"Tovramere://verse/43003016", 0},  // the scheme is exact
        {"tovramere://verses/43003016", 0},
        {"other://verse/43003016", 0},
    };
    for (const auto& c : cases) {
        // Starting again from Genesis 1:1 keeps the verse reached by one link from passing as the
        // result of the next.
        controller->navigator().navigate(1, 1, 1, false);
        router.handleURL(c.url);
        // An expected 0 is turned into 1001001, the starting place, so an ignored link must leave
        // the reader where it was.
        EXPECT_EQ(position(), c.expected ? c.expected : 1001001) << c.url;
    }
    // A link opens the verse with history.
    controller->navigator().navigate(1, 1, 1, false);
    // The links in the loop above may have left entries, so the stack is emptied to see what this
    // one link adds.
    controller->history().setBackStack({});
    router.handleURL("tovramere://verse/43003016");
    // What is stored is the place that was left, Genesis 1:1, not the verse that was opened.
    EXPECT_EQ(controller->history().backStack(), QList<std::int64_t>({1001001}));
    EXPECT_EQ(controller->reader().referenceTitle(), "John 3");
}

TEST_F(AppRouterTest, NoteLinksAndSearchResults) {
    const struct {
        const char* url;
        const char* opened;  // nullptr: ignored
    } links[] = {
        {"tovramere://note?p=Study%20Notes/Romans.md", "Study Notes/Romans.md"},
        {"tovramere://note?q=x&p=a+b.md&p=second.md", "a+b.md"},
        {"tovramere://note/?p=Notes/x.md#top", "Notes/x.md"},
        {"tovramere://note?p=Notes/..x.md", "Notes/..x.md"},
        {"tovramere://note?q=x", nullptr},
        {"tovramere://note", nullptr},
        {"tovramere://note?", nullptr},
        {"tovramere://note?p", nullptr},
        {"tovramere://note?p=", nullptr},
        {"tovramere://note?p=../x", nullptr},
        {"tovramere://note?p=Notes/../../x.md", nullptr},
        {"tovramere://note?p=%2E%2E/x.md", nullptr},
        {"tovramere://note?p=/abs", nullptr},
        {"tovramere://note?p=%2Fabs", nullptr},
    };
    for (const auto& c : links) {
        openedNotes.clear();
        router.handleURL(c.url);
        // The whole list is compared, so a note opened twice would fail as well as a wrong or
        // missing one.
        EXPECT_EQ(openedNotes, c.opened ? QStringList{c.opened} : QStringList{}) << c.url;
    }

    // Wraps an identifier as the activity that a chosen search result delivers. It takes a
    // QVariant so that a number or an empty value can be sent where text is expected.
    const auto activity = [](const QVariant& identifier) {
        return desk::UserActivity{AppRouter::searchableItemActionType,
                                  {{AppRouter::searchableItemIdentifierKey, identifier}}};
    };
    // Only "note:" followed by a relative path that stays in the vault opens something. The path
    // is held to the same limits as in a link, and a "verse:" identifier opens no note.
    const struct {
        QVariant identifier;
        const char* opened;
    } results[] = {
        {QString("note:Study Notes/Romans.md"), "Study Notes/Romans.md"},
        {QString("note:"), nullptr},
        {QString("note:../outside.md"), nullptr},
        {QString("note:/etc/passwd"), nullptr},
        {QString("verse:43003016"), nullptr},
        {42, nullptr},
        {QVariant(), nullptr},
    };
    for (const auto& c : results) {
        openedNotes.clear();
        router.handleActivity(activity(c.identifier));
        EXPECT_EQ(openedNotes, c.opened ? QStringList{c.opened} : QStringList{})
            << c.identifier.toString().toStdString();
    }
}

// Links from outside become tabs saved with the desk: only a sane path naming a real note of the
// vault does.
TEST_F(AppRouterTest, NoteLinksMustNameAnExistingNoteInsideTheVault) {
    // Lies apart from the vault, so a file in it can be reached from there only through a symbolic
    // link.
    QTemporaryDir outside;
    desktest::writeFile(outside.path() + "/secret.md", "private");
    // By its spelling "Notes/out.md" lies within the vault; only following the link shows that the
    // file is elsewhere.
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.md", vaultDir.path() + "/Notes/out.md"));
    ASSERT_TRUE(QFile::link(vaultDir.path() + "/Notes/x.md", vaultDir.path() + "/Notes/in.md"));
    // A folder with a note's extension: it exists and its name fits, but it is not a file.
    QDir().mkpath(vaultDir.path() + "/Notes/folder.md");
    desktest::writeFile(vaultDir.path() + "/Notes/plain.txt", "x");
    // 5003 characters, far beyond the 255 that common file systems allow for a name.
    const QString longName = QString(5000, u'a') + ".md";
    // Besides the files made above, the rows try an encoded NUL, bytes that are not valid UTF-8,
    // and a trailing slash after a file name. These must be refused although part of the text
    // resembles a real note.
    const struct {
        QString url;
        bool opened;
    } links[] = {
        {"tovramere://note?p=Notes/x.md", true},
        {"tovramere://note?p=Notes/in.md", true},  // a link that stays inside
        {"tovramere://note?p=Notes/out.md", false},
        {"tovramere://note?p=Notes/missing.md", false},
        {"tovramere://note?p=Notes/folder.md", false},
        {"tovramere://note?p=Notes/plain.txt", false},
        {"tovramere://note?p=Notes/x.md%00.md", false},
        {"tovramere://note?p=Notes/%FF%FE.md", false},
        {"tovramere://note?p=" + longName, false},
        {"tovramere://note?p=Notes//x.md/", false},
    };
    for (const auto& c : links) {
        openedNotes.clear();
        router.handleURL(c.url);
        // The URL is cut to 80 characters to keep the very long name out of the failure message.
        EXPECT_EQ(openedNotes.size(), c.opened ? 1 : 0) << qPrintable(c.url.left(80));
    }
    openedNotes.clear();
    // A search result goes through a different entry point, so the link that leads out of the
    // vault is tried there too.
    router.handleActivity({AppRouter::searchableItemActionType,
                           {{AppRouter::searchableItemIdentifierKey, QString("note:Notes/out.md")}}});
    EXPECT_TRUE(openedNotes.isEmpty());

    // The same note again shows its tab again; a desk full of tabs takes no new one from outside.
    router.openNote = [this](const QString& path) { controller->opener().openNote(path); };
    // From here the callback opens real tabs, so fifty requests for one note show whether a tab is
    // used again.
    for (int i = 0; i < 50; ++i) router.handleURL("tovramere://note?p=Notes/x.md");
    qsizetype tabs = controller->layout().panes().first().tabs.size();
    EXPECT_EQ(tabs, 2);  // the reading tab and one note tab
    // Builds a desk that already holds the greatest number of tabs, all in one pane.
    QList<desktest::TabDescriptor> many;
    for (int i = 0; i < desk::DeskPersistence::maxDeskTabs; ++i)
        many.append(desktest::tab(desktest::TabKind::notes));
    controller->replaceLayout(layout_model::Layout(1, desktest::pane(many)));
    // Romans.md is a real note in the vault, so it is the full desk that keeps it from opening.
    router.handleURL("tovramere://note?p=Romans.md");
    EXPECT_FALSE(controller->opener().isNoteOpen("Romans.md"));
}

TEST_F(AppRouterTest, WithoutADeskRequestsAreDroppedOrRefused) {
    // Destroys the desk while the router lives on, as when a request arrives with no desk there.
    controller.reset();  // the weak reference empties itself
    EXPECT_TRUE(router.controller.isNull());
    router.handleURL("tovramere://note?p=a.md");
    router.handleActivity(
        {AppRouter::searchableItemActionType, {{AppRouter::searchableItemIdentifierKey, "note:a.md"}}});
    router.handleURL("tovramere://verse/43003016");
    EXPECT_TRUE(openedNotes.isEmpty());
    // Without a desk openPassage gives no result, even for a passage that can be read; the intent
    // below turns that into its reply.
    EXPECT_EQ(router.openPassage("John 3:16"), std::nullopt);
    EXPECT_EQ(desk::OpenPassageIntent{"John 3:16"}.perform(router),
              "Couldn't read “John 3:16” as a passage.");
    EXPECT_EQ(desk::StartStudySessionIntent{}.perform(router), "Tovramere Study isn't ready yet.");
}

TEST_F(AppRouterTest, OpenPassage) {
    const struct {
        const char* passage;
        // The reply names the place reached, not the words typed: "Psalm 151:1" is answered with
        // Psalms 150:1. A passage without a verse is answered by chapter alone, though the reader
        // stands at verse 1.
        const char* dialog;
        std::int64_t position;  // 0: unchanged
    } cases[] = {
        {"John 3:16", "Opened John 3:16.", 43003016},
        {"jn3 16", "Opened John 3:16.", 43003016},
        {"Ps 23", "Opened Psalms 23.", 19023001},
        {"Psalm 151:1", "Opened Psalms 150:1.", 19150001},
        {"Revelation 22", "Opened Revelation 22.", 66022001},
        {"xyz", "Couldn't read “xyz” as a passage.", 0},
        {"John 3:16 and more", "Couldn't read “John 3:16 and more” as a passage.", 0},
        {"", "Couldn't read “” as a passage.", 0},
    };
    for (const auto& c : cases) {
        controller->navigator().navigate(1, 1, 1, false);
        EXPECT_EQ(desk::OpenPassageIntent{c.passage}.perform(router), c.dialog) << c.passage;
        // A refused passage must also leave the reader at Genesis 1:1, so the text and the move
        // are checked together.
        EXPECT_EQ(position(), c.position ? c.position : 1001001) << c.passage;
    }
}

// The reply to an outside request waits until the reader stands still after the move and names where
// it then stands: the place asked for when the move held, else the chapter (and the verse reported at
// its top) the reader was moved on to meanwhile. A request that moves nothing is answered at once.
TEST_F(AppRouterTest, TheReplyWaitsForTheMoveAndNamesWhereTheReaderIs) {
    // A short settling time keeps the test quick; the wait below allows far more than this.
    router.settleMs = 60;
    const struct {
        desk::CommandLineRequest request;
        // Run after the request and before the reply, in place of the views that scroll or turn
        // the page by themselves.
        std::function<void()> meanwhile;  // what the views do after the move
        const char* reply;
    } cases[] = {
        {{desk::CommandLineRequest::Kind::openPassage, "Ps 23"}, [] {}, "Opened Psalms 23."},
        {{desk::CommandLineRequest::Kind::openURL, "tovramere://verse/43003016"}, [] {}, "Opened John 3:16."},
        {{desk::CommandLineRequest::Kind::openPassage, "Ps 23"},
         [this] { controller->navigator().moveReader(19, 22); },
         "Opened Psalms 22."},
        {{desk::CommandLineRequest::Kind::openPassage, "Ps 23"},
         [this] {
             // Moving to another chapter alone gives a reply of "Psalms 22"; the visible verse
             // reported next adds the ":31".
             controller->navigator().moveReader(19, 22);
             controller->setVisibleVerseID(19022031);
         },
         "Opened Psalms 22:31."},
        {{desk::CommandLineRequest::Kind::openPassage, "xyz"}, [] {}, "Couldn't read “xyz” as a passage."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.text.toStdString());
        controller->navigator().navigate(1, 1, 1, false);
        QString reply;
        // This form of perform answers through a callback. The callback writes to a local
        // variable, so the loop waits for the answer before the variable goes out of scope.
        router.perform(c.request, [&reply](const QString& answer) { reply = answer; });
        // A refusal has no move to wait for, so its reply must already be there when perform
        // returns.
        if (QString(c.reply).startsWith("Couldn't")) {
            EXPECT_EQ(reply, c.reply);
            continue;
        }
        // Checked before `meanwhile` runs: a reply given now would name a place the reader may
        // still leave.
        EXPECT_TRUE(reply.isEmpty());  // not before the move is done
        c.meanwhile();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !reply.isEmpty(); }, 3000));
        EXPECT_EQ(reply, c.reply);
    }
}

TEST_F(AppRouterTest, AReferenceThatNamesNoChapterIsNotReportedAsOpened) {
    // A book table that is edited by hand may yield a reference the desk cannot move to.
    for (const std::int64_t start : {1'000'001LL, 67'001'001LL, 999'999LL}) {
        // Replaces the reading of references with one fixed answer, whatever the text. The three
        // numbers stand for Genesis chapter 0, a book 67 that comes after Revelation's 66, and a
        // book 0.
        router.passageStart = [start](const QString&) {
            return std::optional<AppRouter::PassageStart>({start, true});
        };
        controller->navigator().navigate(43, 3, 16, false);
        EXPECT_EQ(desk::OpenPassageIntent{"Odd 1"}.perform(router), "Couldn't read “Odd 1” as a passage.")
            << start;
        // The reader must still be at John 3:16: an impossible place is refused, not moved to the
        // nearest real one.
        EXPECT_EQ(position(), 43003016);
    }
}

TEST_F(AppRouterTest, StartStudySessionSaysWhatHappened) {
    QTemporaryDir dir;
    // The store is declared before the model that keeps a pointer to it, so it is destroyed after
    // that model.
    corpus::SessionStore store(dir.path() + "/sessions.sqlite");
    SessionModel sessions(&store);
    controller->navigator().navigate(43, 3, 16, false);

    // The session takes its picture of the desk through this callback, so it is set before any
    // session is started.
    sessions.currentLayoutJSON = [this] { return controller->layoutJSON(); };
    // A desk of at least two panes, so that its replacement by the single reading pane can be
    // seen.
    const layout_model::Layout wideDesk = layout_model::SeedLayouts::researchDesk("43003001");
    ASSERT_GE(wideDesk.panes().size(), 2);
    controller->replaceLayout(wideDesk);

    // Without a session store nothing would keep the desk it replaced: the desk stays.
    EXPECT_EQ(desk::StartStudySessionIntent{}.perform(router),
              "Study sessions aren't available, so none was started; the desk is at John 3.");
    EXPECT_EQ(controller->layout(), wideDesk);

    // With a session the reading desk replaces it, and the session's snapshot keeps it.
    router.sessions = &sessions;
    // The reply names John 3 without the verse, though the reader was sent to verse 16.
    EXPECT_EQ(desk::StartStudySessionIntent{}.perform(router), "Study session started at John 3.");
    EXPECT_TRUE(sessions.activeSession());
    EXPECT_EQ(controller->layout().panes().size(), 1);  // Focus Reader
    // Decoding the saved text and comparing it with the wide desk proves that the snapshot was
    // taken before the reading desk replaced it.
    const auto snapshot =
        layout_model::Layout::decodeValidated(sessions.activeSession()->layoutJSON.toUtf8());
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(*snapshot, wideDesk);

    // The wide desk is put back first; otherwise a second start that wrongly replaced the desk
    // would leave no trace.
    controller->replaceLayout(wideDesk);
    EXPECT_EQ(desk::StartStudySessionIntent{}.perform(router),
              "A study session is already running; the desk is at John 3.");
    EXPECT_EQ(controller->layout(), wideDesk);
    // One stored session means that the second request did not add another.
    EXPECT_EQ(store.recent(10, false).size(), 1);
}

TEST_F(AppRouterTest, CommandLineRequestsReachTheRouter) {
    using Kind = desk::CommandLineRequest::Kind;
    // Without a callback perform returns its reply directly, and the reader has already moved by
    // then.
    EXPECT_EQ(router.perform({Kind::openURL, "tovramere://verse/43003016"}), "Opened John 3:16.");
    EXPECT_EQ(position(), 43003016);
    EXPECT_EQ(router.perform({Kind::openURL, "tovramere://note?p=Romans.md"}),
              "Opened the note “Romans.md”.");
    EXPECT_EQ(router.perform({Kind::openURL, "tovramere://verse/x"}), "Couldn't open “tovramere://verse/x”.");
    // The note link above has already recorded Romans.md, so the list is emptied to show that the
    // search result opens it by itself.
    openedNotes.clear();
    EXPECT_EQ(router.perform({Kind::openPassage, "Gen 1:3"}), "Opened Genesis 1:3.");
    // A search result is answered with an empty text, so its effect shows only in the recorded
    // notes.
    EXPECT_EQ(router.perform({Kind::searchResult, "note:Romans.md"}), "");
    EXPECT_EQ(openedNotes, QStringList{"Romans.md"});
}

TEST(AppShortcuts, OfferBothIntentsInOrder) {
    const auto shortcuts = desk::TovramereStudyShortcuts::appShortcuts();
    // Asserted, since the lines below index both entries; their order is part of what is tested.
    ASSERT_EQ(shortcuts.size(), 2);
    EXPECT_EQ(shortcuts[0].shortTitle, "Open Passage");
    EXPECT_EQ(shortcuts[0].systemImage, "book");
    EXPECT_EQ(shortcuts[1].phrase, "Start a study session in ");
    EXPECT_EQ(shortcuts[1].systemImage, "book.closed");
    // The two verbs are parsed with one argument after them. "start-study-session" takes none and
    // must come out as invalid, while the other verb must accept "Rom 1" as its passage.
    for (const auto& shortcut : shortcuts)
        EXPECT_EQ(desk::CommandLineRequest::parse({shortcut.verb, "Rom 1"}).kind ==
                      desk::CommandLineRequest::Kind::invalid,
                  shortcut.verb == "start-study-session");
}
