// The window's menu commands over the real models (fixture stores, a study-session store in a
// temporary home) under the offscreen platform: each item's title, keys, enabled state and effect.
#include "app/shell/ChainChip.h"
#include "app/shell/ContentView.h"
#include "app/shell/HelpDialogs.h"
#include "app/shell/ModuleRail.h"
#include "app/shell/SessionChip.h"
#include "app_shell/ShellFixture.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/DragPayload.h"
#include "platform/AppNotifications.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using app::ContentView;
using layout_model::TabKind;

namespace {

// Starts without "-uitest", unlike the content view tests, so the session store is there and the
// session commands can work. Each test gets a window of its own over the started models, while the
// settings object is the process-wide one.
struct MenuTest : ShellFixture {
    ContentView* window = nullptr;
    void SetUp() override {
        ShellFixture::SetUp();
        start();
        window = study->openWindow();
    }
    platform::Settings& settings() { return platform::Settings::standard(); }
    desk::LayoutController& controller() { return *study->controller(); }
    // Looks the action up by name and reports a missing one by that name. The result is then null,
    // which lets the table test skip the row and go on with the others.
    QAction* action(const char* name) {
        QAction* a = window->menuAction(name);
        EXPECT_TRUE(a) << name;
        return a;
    }
    QStringList menuTitles() {
        QStringList titles;
        // The titles keep the "&" that marks the access key, so the expected lists contain it too.
        for (QAction* menu : window->menuBar()->actions()) titles << menu->text();
        return titles;
    }
};

TEST_F(MenuTest, EveryCommandWithItsTitleKeysAndStartingState) {
    EXPECT_EQ(menuTitles(),
              (QStringList{"&File", "&Edit", "&View", "&Go", "&Layout", "&Session", "&Notes", "&Help"}));
    // Describes a fresh start: nothing to go back to, no thread, no session, no vault and no
    // update feed, so the commands that depend on these start disabled. Each row fails on its own
    // and names its action.
    struct Row {
        const char* name;
        const char* title;
        const char* keys;  // the portable text of every shortcut, joined by "|"
        bool enabled;
    } rows[] = {
        {"exportNoteAction", "Export Note as PDF…", "Ctrl+Shift+E", true},
        {"dataModulesAction", "Data Modules…", "", true},
        {"quitAction", "Quit", "Ctrl+Q", true},
        {"insertVerseAction", "Insert Bible Verse…", "Ctrl+Shift+B", true},
        {"undoAction", "Undo", "Ctrl+Z", true},
        {"selectAllAction", "Select All", "Ctrl+A", true},
        {"largerTypeAction", "Larger Type", "Ctrl++|Ctrl+=", true},
        {"smallerTypeAction", "Smaller Type", "Ctrl+-", true},
        {"defaultTypeSizeAction", "Default Type Size", "Ctrl+0", true},
        {"redLetterAction", "Red Letter", "", true},
        {"goToAction", "Go to Verse or Note…", "Ctrl+O", true},
        {"backAction", "Back", "Alt+Left", false},
        {"forwardAction", "Forward", "Alt+Right", false},
        {"goNextChapterAction", "Next Chapter", "Ctrl+]", true},
        {"goPreviousChapterAction", "Previous Chapter", "Ctrl+[", true},
        {"nextLinkAction", "Next Link in Thread", "Ctrl+Right", false},
        {"previousLinkAction", "Previous Link in Thread", "Ctrl+Left", false},
        {"stopFollowingAction", "Stop Following Thread", "", false},
        {"deskAction.1", "Focus Reader", "Ctrl+1", true},
        {"deskAction.2", "Research Desk", "Ctrl+2", true},
        {"deskAction.5", "Study Desk", "Ctrl+5", true},
        {"toggleModuleRailAction", "Toggle Module Rail", "Ctrl+Shift+M", true},
        {"saveStudyDeskAction", "Save Layout as Study Desk", "", true},
        {"resetStudyDeskAction", "Reset Study Desk to Default", "", true},
        {"closeTabAction", "Close Tab", "Ctrl+W", true},
        {"startSessionAction", "Start Study Session", "Ctrl+Alt+S", true},
        {"endSessionAction", "End Session…", "", false},
        {"sessionHistoryAction", "Session History…", "", true},
        {"beneathTheTextAction", "Beneath the Text", "Ctrl+Alt+B", true},
        {"showNotesAction", "Show Notes", "Ctrl+Shift+N", true},
        {"openTodaysNoteAction", "Open Today’s Note", "Ctrl+Shift+D", false},
        {"chooseVaultAction", "Choose Vault…", "", true},
        {"rescanVaultAction", "Rescan Vault", "", false},
        {"contactSupportAction", "Contact Support", "", true},
        {"checkForUpdatesAction", "Check for Updates…", "", false},
        {"keyboardShortcutsAction", "Keyboard Shortcuts", "Ctrl+/", true},
        {"aboutAction", "About Tovramere Study", "", true},
        {"undoDeskChangeAction", "Undo Desk Change", "", false},
    };
    for (const Row& r : rows) {
        QAction* a = action(r.name);
        if (!a) continue;
        EXPECT_EQ(a->text(), r.title) << r.name;
        QStringList keys;
        // The portable form is the same on every platform, unlike the native one. An action
        // without shortcuts joins to an empty text, and one with two gives, for example,
        // "Ctrl++|Ctrl+=".
        for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
        EXPECT_EQ(keys.join('|'), r.keys) << r.name;
        EXPECT_EQ(a->isEnabled(), r.enabled) << r.name;
    }
}

// The texts as the menus show them, by menu.
QStringList shownItems(QMenu* menu) {
    QStringList out;
    // The icon text is the title without its access-key mark, which is why the expected items have
    // no "&".
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out << a->iconText();
    return out;
}

TEST_F(MenuTest, GreyedItemsSayWhyAndHelpOffersAboutAndTheShortcuts) {
    // A fresh install: no update feed, no support address, no vault, no session, no history.
    for (const char* name : {"checkForUpdatesAction", "openTodaysNoteAction", "rescanVaultAction",
                             "endSessionAction", "backAction", "nextLinkAction", "undoDeskChangeAction"}) {
        QAction* a = action(name);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_FALSE(a->toolTip().isEmpty()) << name;
        // An action without a tooltip of its own returns its title, so a non-empty tip proves
        // nothing by itself; it has to differ from the title.
        EXPECT_NE(a->toolTip(), a->iconText()) << name;  // a reason, not the title again
        EXPECT_EQ(a->statusTip(), a->toolTip()) << name;
    }
    EXPECT_TRUE(action("openTodaysNoteAction")->toolTip().contains("Choose Vault"));
    for (QAction* top : window->menuBar()->actions()) {
        // A QMenu hides its actions' tooltips unless told otherwise, so without this flag the
        // reasons would never appear.
        if (QMenu* menu = top->menu()) {
            EXPECT_TRUE(menu->toolTipsVisible()) << menu->objectName().toStdString();
        }
    }

    QMenu* help = window->menuBar()->findChild<QMenu*>("helpMenu");
    ASSERT_TRUE(help);
    EXPECT_EQ(shownItems(help), (QStringList{"Check for Updates…", "Contact Support", "Keyboard Shortcuts",
                                             "About Tovramere Study"}));
    // The drawer's toggle is a way of viewing: in the View menu too, the same action.
    QMenu* view = window->menuBar()->findChild<QMenu*>("viewMenu");
    ASSERT_TRUE(view);
    // Finding the same action object in both menus means that its state and shortcut cannot drift
    // apart.
    EXPECT_TRUE(view->actions().contains(action("beneathTheTextAction")));
    EXPECT_TRUE(window->menuBar()
                    ->findChild<QMenu*>("sessionMenu")
                    ->actions()
                    .contains(action("beneathTheTextAction")));

    // About and Keyboard Shortcuts open their windows; the list is read from the menus.
    action("aboutAction")->trigger();
    QDialog* about = window->findChild<QDialog*>("aboutDialog");
    ASSERT_TRUE(about);
    EXPECT_EQ(about->windowTitle(), "About Tovramere Study");
    EXPECT_EQ(about->findChild<QLabel*>("aboutName")->text(), "Tovramere Study");
    about->close();
    action("keyboardShortcutsAction")->trigger();
    QDialog* shortcuts = window->findChild<QDialog*>("keyboardShortcutsDialog");
    ASSERT_TRUE(shortcuts);
    // The rows are built from the live menu bar, so the list follows the menus and no second table
    // has to be kept in step.
    const QList<app::HelpDialogs::ShortcutRow> rows = app::HelpDialogs::shortcutRows(*window->menuBar());
    // Matches a row by menu and command, both without the access-key mark, and also requires keys,
    // so a row listed with no shortcut would not count.
    const auto has = [&](const char* menu, const char* command) {
        return std::any_of(rows.cbegin(), rows.cend(), [&](const app::HelpDialogs::ShortcutRow& r) {
            return r.menu == menu && r.command == command && !r.keys.isEmpty();
        });
    };
    EXPECT_TRUE(has("File", "Quit"));
    EXPECT_TRUE(has("Layout", "Text over Apparatus"));
    EXPECT_TRUE(has("Session", "Beneath the Text"));
    EXPECT_FALSE(has("Notes", "Choose Vault…"));  // no shortcut, not listed
    shortcuts->close();
}

TEST_F(MenuTest, APresetDeskCanBeUndoneAndTextOverApparatusShowsTheDrawer) {
    // The reader's own desk: three panes, a notes browser among them.
    controller().applyDesk(5);
    // A copy taken before the switch, so that the whole layout can be compared after the undo and
    // not just its pane count.
    const layout_model::Layout own = controller().layout();
    action("deskAction.4")->trigger();
    // The apparatus is the strip beneath the text, not an empty research tab under it.
    ASSERT_EQ(controller().layout().panes().size(), 1);
    EXPECT_EQ(controller().layout().panes().first().tabs.first().kind, TabKind::scripture);
    // This desk reaches past the layout: it also turns on the drawer setting, because the drawer
    // holds the apparatus.
    EXPECT_TRUE(settings().boolValue("showDrawer"));
    ASSERT_TRUE(action("undoDeskChangeAction")->isEnabled());
    action("undoDeskChangeAction")->trigger();
    EXPECT_EQ(controller().layout(), own);
}

TEST_F(MenuTest, EnabledStatesFollowTheModels) {
    // Makes one history entry, so that Back and then Forward each have a single step to take.
    // Forward must be disabled again once that step is used up.
    controller().navigator().navigate(43, 3, 1, true);
    EXPECT_TRUE(action("backAction")->isEnabled());
    action("backAction")->trigger();
    EXPECT_TRUE(action("forwardAction")->isEnabled());
    action("forwardAction")->trigger();
    EXPECT_FALSE(action("forwardAction")->isEnabled());

    controller().threads().followTopic("love", "Love", 43003003);
    ASSERT_TRUE(controller().threads().followedChain());
    // The position is remembered rather than assumed, so the test holds wherever the verse sits in
    // the fixture's chain.
    const std::int64_t at = controller().threads().followedChain()->index;
    // Both directions being enabled shows that the starting verse is an inner link, which leaves
    // room for the step forward below.
    for (const char* name : {"nextLinkAction", "previousLinkAction", "stopFollowingAction"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    action("nextLinkAction")->trigger();
    EXPECT_EQ(controller().threads().followedChain()->index, at + 1);
    action("stopFollowingAction")->trigger();
    EXPECT_FALSE(controller().threads().followedChain());
    EXPECT_FALSE(action("nextLinkAction")->isEnabled());

    // Exactly one of Start and End is enabled.
    action("startSessionAction")->trigger();
    ASSERT_TRUE(study->sessions()->activeSession());
    EXPECT_FALSE(action("startSessionAction")->isEnabled());
    EXPECT_TRUE(action("endSessionAction")->isEnabled());
    // Ending from the menu does not end the session at once; it opens the sheet, where a note can
    // be added or the step cancelled.
    action("endSessionAction")->trigger();
    EXPECT_TRUE(window->isSheetShown(ContentView::Sheet::endSession));
}

TEST_F(MenuTest, CommandEffects) {
    // Listens on the shared notification object, so it sees whatever is posted there, not only
    // what comes from this window.
    QSignalSpy posted(&platform::AppNotifications::shared(), &platform::AppNotifications::posted);
    struct Post {
        const char* name;
        const char* notification;
    } posts[] = {
        {"exportNoteAction", "exportNoteRequested"},     {"insertVerseAction", "insertVerseRequested"},
        {"dataModulesAction", "manageModulesRequested"}, {"goToAction", "quickOpenRequested"},
        {"toggleModuleRailAction", "toggleModuleRail"},  {"sessionHistoryAction", "showSessionHistory"}};
    for (const Post& p : posts) {
        // The spy gathers every signal, so it is emptied before each action to make the count
        // belong to that action alone.
        posted.clear();
        action(p.name)->trigger();
        ASSERT_EQ(posted.count(), 1) << p.name;
        EXPECT_EQ(posted[0][0].toString(), p.notification);
    }

    // Type size: absent counts as 14, the default is written as it is.
    ASSERT_FALSE(settings().contains("bodySize"));
    // The sizes run 14 (absent), 15, 16, back to 14 by the default command, then 13.
    action("largerTypeAction")->trigger();
    EXPECT_EQ(settings().doubleValue("bodySize"), 15);
    action("largerTypeAction")->trigger();
    action("defaultTypeSizeAction")->trigger();
    // Reads the raw value: the default command stores 14 as a number and does not remove the key,
    // which a read with a fallback could not tell apart.
    EXPECT_EQ(settings().value("bodySize"), QVariant(14.0));
    action("smallerTypeAction")->trigger();
    EXPECT_EQ(settings().doubleValue("bodySize"), 13);

    // Toggles and titles that follow their settings.
    EXPECT_TRUE(action("redLetterAction")->isChecked());
    action("redLetterAction")->trigger();
    // The fallback given here is true, so a false result shows that the action stored an explicit
    // false.
    EXPECT_FALSE(settings().boolValue("showRedLetter", true));
    EXPECT_FALSE(action("redLetterAction")->isChecked());
    action("beneathTheTextAction")->trigger();
    EXPECT_TRUE(settings().boolValue("showDrawer"));
    action("showNotesAction")->trigger();
    EXPECT_TRUE(settings().boolValue("showNotes"));
    // The title names what the next click will do, so it changes as soon as the notes are shown.
    EXPECT_EQ(action("showNotesAction")->text(), "Hide Notes");

    // Switches to a desk with several panes, so there is a tab to close and the rest of the desk
    // stays.
    action("deskAction.2")->trigger();
    EXPECT_GT(controller().layout().panes().size(), 1);
    const qsizetype tabs = controller().activePane()->tabs.size();
    action("closeTabAction")->trigger();
    EXPECT_NE(controller().activePane()->tabs.size(), tabs);
}

TEST_F(MenuTest, TodaysNoteOpensTheStudyLogOnceAVaultIsChosen) {
    EXPECT_FALSE(action("openTodaysNoteAction")->isEnabled());
    EXPECT_TRUE(action("chooseVaultAction")->isEnabled());
    QTemporaryDir vaultDir;
    study->vault()->openVault(vaultDir.path());
    // The vault may become ready some time after the call, so the test waits for the command to be
    // enabled before using it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return action("openTodaysNoteAction")->isEnabled(); }, 5000));
    action("openTodaysNoteAction")->trigger();
    const auto pane = controller().activePane();
    ASSERT_TRUE(pane);
    const auto tabOrNone = pane->activeTabDescriptor();
    ASSERT_TRUE(tabOrNone);
    const layout_model::TabDescriptor tab = *tabOrNone;
    EXPECT_EQ(tab.kind, TabKind::note);
    EXPECT_TRUE(tab.resourceID.contains("Study Log/")) << tab.resourceID.toStdString();
    // The resource id is a path relative to the vault. The folder started out empty, so finding
    // the file shows that the command created the note as well as opening its tab.
    EXPECT_TRUE(QFile::exists(vaultDir.path() + "/" + tab.resourceID)) << tab.resourceID.toStdString();
}

TEST_F(MenuTest, PickersTickTheStoredValueOrNothing) {
    // Returns the titles of the checked items, so a wrong tick, a second tick and a missing one
    // all fail the same comparison.
    const auto ticked = [](QMenu* menu) {
        QStringList on;
        for (QAction* a : menu->actions())
            if (a->isChecked()) on << a->text();
        return on;
    };
    EXPECT_EQ(ticked(window->textSizeMenu()), QStringList{"Standard"});
    // Picks by position: the fourth item is "Extra Large", and it stores the key "extraLarge", not
    // the title.
    window->textSizeMenu()->actions()[3]->trigger();
    EXPECT_EQ(settings().stringValue("uiTextScale"), "extraLarge");
    EXPECT_EQ(ticked(window->textSizeMenu()), QStringList{"Extra Large"});
    // A stored value that no item stands for leaves everything unticked; the menu does not pretend
    // that the standard size was chosen.
    settings().setValue("uiTextScale", "xl");
    EXPECT_EQ(ticked(window->textSizeMenu()), QStringList{});

    // Only "Georgia" installed: one item.
    window->setReadingFontChoices(app::readingFontChoices({"Georgia", "georgia", "DejaVu Sans"}));
    // Of the three installed families one is offered: "georgia" adds no second item, and "DejaVu
    // Sans" is not on the list of reading fonts.
    ASSERT_EQ(window->readingFontMenu()->actions().size(), 1);
    EXPECT_EQ(ticked(window->readingFontMenu()), QStringList{"Georgia"});
    // The same rule as for the text size: an unknown stored font ticks nothing, and choosing an
    // item stores a known one again.
    settings().setValue("readingFont", "Comic");
    EXPECT_EQ(ticked(window->readingFontMenu()), QStringList{});
    window->readingFontMenu()->actions()[0]->trigger();
    EXPECT_EQ(settings().stringValue("readingFont"), "Georgia");
    EXPECT_TRUE(app::readingFontChoices({}).isEmpty());
    // The result does not keep the order of the argument: "Source Sans 3" is passed first and
    // comes out second.
    EXPECT_EQ(
        app::readingFontChoices({"Source Sans 3", "EB Garamond"}),
        (QList<app::ReadingFontChoice>{{"EB Garamond", "EB Garamond"}, {"Source Sans 3", "Source Sans 3"}}));
}

// Contact Support is never greyed: it opens a new mail with the subject and the version and system
// filled in, to the support address when one is set and to no one (for the reader to fill) when not.
TEST_F(MenuTest, ContactSupportOpensAMailWithTheDetailsFilledIn) {
    QList<QUrl> opened;
    // Takes the place of the system's URL handler, so no mail program opens. Returning true tells
    // the caller that the address was opened.
    window->openURL = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const QString details = ContentView::supportDetails();
    EXPECT_TRUE(details.contains("Tovramere Study")) << details.toStdString();
    EXPECT_TRUE(details.contains(QSysInfo::prettyProductName())) << details.toStdString();
    EXPECT_TRUE(details.contains(QString("Qt ") + qVersion())) << details.toStdString();
    // Builds the expected body the way it travels in the URL: two line breaks first, leaving room
    // for the reader's message above the details, then everything percent-encoded.
    const QString body = QString::fromLatin1(QUrl::toPercentEncoding("\n\n" + details));
    const struct {
        const char* address;
        QString to;
    } cases[] = {
        {"", ""},  // a fresh install: the address is left for the reader
        {"help@tovramere.example", "help@tovramere.example"},
        {"  help@tovramere.example ", "help@tovramere.example"},
        {"nobody", ""},
        {"a@b.example?cc=x@y.example", ""},  // no headers of its own
        {"a b@c.example", ""},
    };
    for (const auto& c : cases) {
        // Spaces around the address are trimmed. A text without "@", one with a query part or one
        // with a space inside gives an empty recipient, and the mail still opens.
        settings().setValue("supportAddress", c.address);
        QAction* contact = action("contactSupportAction");
        EXPECT_TRUE(contact->isEnabled()) << c.address;
        opened.clear();
        contact->trigger();
        ASSERT_EQ(opened.size(), 1) << c.address;
        // The fully encoded form is compared because the default text form of a QUrl may decode
        // characters, which would hide a difference in the encoding.
        EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
                  "mailto:" + c.to + "?subject=Tovramere%20Study%20support&body=" + body)
            << c.address;
        EXPECT_EQ(opened[0].scheme(), "mailto");
    }
}

TEST_F(MenuTest, CtrlLeftInALineEditMovesTheCaretNotTheThread) {
    controller().threads().followTopic("love", "Love", 43003005);
    const std::int64_t index = controller().threads().followedChain()->index;
    auto* field = new QLineEdit("grace and peace", window);
    field->show();
    // Key focus needs an active window, so the window is activated before the field asks for
    // focus.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    field->setFocus();
    // The text has 15 characters, so the caret starts at the end. One word to the left is the
    // start of "peace", after "grace and ", at position 10.
    field->setCursorPosition(15);
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(field->cursorPosition(), 10);
    EXPECT_EQ(controller().threads().followedChain()->index, index);
    // Away from the text the same keys step the thread, with every menu closed.
    field->clearFocus();
    // Focus moves to the window itself, so no text field claims the keys and the shortcut reaches
    // the thread command.
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(controller().threads().followedChain()->index, index + 1);
}

// ---- Rail ----

TEST_F(MenuTest, RailListsTheOpenStoresAndAddsTabs) {
    app::ModuleRail* rail = window->moduleRail();
    ASSERT_TRUE(rail);
    QStringList names;
    // The order of the rows is part of the expectation, since the rail shows them from top to
    // bottom.
    for (app::ModuleRail::Row* row : rail->rows()) names << row->module().name;
    EXPECT_EQ(names, (QStringList{"Scripture", "Commentary", "Atlas", "Dictionary", "Word Workbench",
                                  "People & Places", "Topics", "Library", "Notes Browser", "Research"}));
    EXPECT_EQ(rail->header()->text(), "MODULES");
    EXPECT_EQ(rail->hint()->text(), "Drag into a pane,\nor click to add");
    app::ModuleRail::Row* dictionary = rail->row(TabKind::dictionary);
    EXPECT_EQ(dictionary->dragText(), "module:dictionary");
    // Decoding the dragged text has to give back the same kind; a pane that receives the drop has
    // only this text to go by.
    EXPECT_EQ(layout_model::DragPayload::decode(dictionary->dragText()).kind, TabKind::dictionary);
    EXPECT_EQ(dictionary->accessibleName(), "Dictionary module");
    // The details name what the fixture stores hold, read when the tooltip is first asked for.
    for (TabKind kind : {TabKind::commentary, TabKind::topics, TabKind::library}) {
        app::ModuleRail::Row* row = rail->row(kind);
        // The tooltip is filled in when the row receives this event, so the event is sent directly
        // instead of moving a pointer and waiting for the delay.
        QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), row->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(row, &tip);
        EXPECT_FALSE(row->toolTip().isEmpty());
        EXPECT_EQ(row->toolTip(), app::ModuleRail::detail(kind, controller().stores()));
    }
    EXPECT_FALSE(rail->row(TabKind::commentary)->toolTip().contains("Ten"));
    EXPECT_TRUE(rail->row(TabKind::topics)->toolTip().contains("topical threads"));

    // Research clicked twice: two research tabs in the active pane, the second active.
    app::ModuleRail::Row* research = rail->row(TabKind::search);
    const qsizetype before = controller().activePane()->tabs.size();
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(research, Qt::LeftButton);
        // Runs the event loop between the clicks so that each one is dealt with by itself.
        QTest::qWait(5);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller().activePane()->tabs.size() == before + 2; }));
    const auto pane = *controller().activePane();
    // The new tabs are added at the end, at positions "before" and "before + 1". Clicking a module
    // again adds another tab instead of returning to the first one.
    EXPECT_EQ(pane.tabs.last().kind, TabKind::search);
    EXPECT_EQ(pane.tabs[before].kind, TabKind::search);
    EXPECT_EQ(pane.activeTab, before + 1);

    // Sizes by the interface scale: "large" and an unknown text.
    settings().setValue("uiTextScale", "large");
    // At the scale 1.25 a base of 10 gives 12.5 and a base of 9 gives 11.25; the factor 0.75 turns
    // those pixels into points at 96 dots per inch. An unknown scale falls back to 1.0.
    EXPECT_DOUBLE_EQ(research->scale(), 1.25);
    EXPECT_DOUBLE_EQ(rail->header()->font().pointSizeF(), 12.5 * 0.75);
    EXPECT_DOUBLE_EQ(rail->hint()->font().pointSizeF(), 11.25 * 0.75);
    settings().setValue("uiTextScale", "huge");
    EXPECT_DOUBLE_EQ(research->scale(), 1.0);
}

TEST(ModuleRailEntries, GatedByTheOpenStores) {
    testsupport::TempHome home;
    QTemporaryDir empty;
    // Points the whole process at an empty folder, so the registry finds no store there. The
    // override has to be cleared at the end of the test, or later tests would look in a folder
    // that is gone.
    platform::Resources::setFolderOverride(empty.path());
    {
        // The block ends this registry's life before the database is added. The next block builds
        // a new one, which then finds the file.
        desk::StoreRegistry none(true);
        QStringList names;
        for (const auto& m : app::ModuleRail::modules(none)) names << m.name;
        // These three modules are offered without any store in the folder.
        EXPECT_EQ(names, (QStringList{"Scripture", "Notes Browser", "Research"}));
    }
    // This one database brings in two modules at once, People & Places and Topics.
    testsupport::buildDatabase(empty.path() + "/apparatus.sqlite", "apparatus.sql");
    {
        desk::StoreRegistry apparatus(true);
        QStringList names;
        for (const auto& m : app::ModuleRail::modules(apparatus)) names << m.name;
        EXPECT_EQ(names,
                  (QStringList{"Scripture", "People & Places", "Topics", "Notes Browser", "Research"}));
        // Topics is the third entry in the list checked just above, hence index 2.
        const auto topics = app::ModuleRail::modules(apparatus)[2];
        EXPECT_EQ(topics.detail, "3 topical threads — Easton's, Nave's and Torrey's");
    }
    platform::Resources::setFolderOverride({});
}

// ---- Chips ----

TEST(SessionChipText, ElapsedTable) {
    // Fractions of a second are cut off, so 59.9 still reads "0:59". Hours appear from 3600 on:
    // 3909 = 3600 + 5 × 60 + 9 gives "1:05:09". They do not roll over into days, so 90000 is
    // "25:00:00", and a negative time reads as zero.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"},       {59, "0:59"},      {59.9, "0:59"},      {247, "4:07"}, {3599, "59:59"},
                 {3600, "1:00:00"}, {3909, "1:05:09"}, {90000, "25:00:00"}, {-5, "0:00"}};
    for (const Case& c : cases) EXPECT_EQ(app::SessionChip::elapsedText(c.seconds), c.text) << c.seconds;
}

TEST_F(MenuTest, ChipsFollowTheThreadAndTheSession) {
    EXPECT_FALSE(window->chainChip());
    EXPECT_FALSE(window->sessionChip());
    // The index counts from zero and the chip from one, so index 2 of the twelve verses added
    // below reads "3/12".
    desk::DeskThreads::FollowedChain faith{"faith", "Faith", {}, 2};
    for (int i = 0; i < 12; ++i) faith.chain << 45001001 + i;
    controller().threads().setFollowedChain(faith);
    app::ChainChip* chip = window->chainChip();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->labelView()->text(), "Faith · 3/12");
    EXPECT_EQ(chip->accessibleName(), "Following thread Faith, link 3 of 12");
    EXPECT_EQ(chip->previousButton()->toolTip(), "Previous link in thread (Ctrl+Left)");
    EXPECT_TRUE(chip->previousButton()->isEnabled());
    // Index 11 is the last of twelve links, so the way forward is closed while the way back stays
    // open.
    faith.index = 11;
    controller().threads().setFollowedChain(faith);
    EXPECT_EQ(window->chainChip(), chip);  // updated, not rebuilt
    EXPECT_FALSE(chip->nextButton()->isEnabled());
    EXPECT_TRUE(chip->previousButton()->isEnabled());
    // A thread of one link: 1/1 with both arrows off.
    controller().threads().setFollowedChain(desk::DeskThreads::FollowedChain{"one", "One", {43003016}, 0});
    EXPECT_EQ(chip->labelView()->text(), "One · 1/1");
    EXPECT_FALSE(chip->previousButton()->isEnabled());
    EXPECT_FALSE(chip->nextButton()->isEnabled());
    settings().setValue("uiTextScale", "extraLarge");
    // At the scale 1.4 a base of 9 gives 12.6. The chip already exists when the setting changes,
    // so it has to follow the change live.
    EXPECT_DOUBLE_EQ(chip->arrowPoints(), 12.6);
    // The chip's own button ends the thread in the model, and the chip leaves the window as a
    // result.
    chip->stopButton()->click();
    EXPECT_FALSE(controller().threads().followedChain());
    EXPECT_FALSE(window->chainChip());

    QDateTime now = QDateTime::currentDateTime();
    // The chip's clock is replaced by a variable that the test can move, so the elapsed time is
    // checked without waiting.
    window->sessionClock = [&] { return now; };
    ASSERT_EQ(study->sessions()->start(), desk::SessionModel::StartOutcome::started);
    app::SessionChip* session = window->sessionChip();
    ASSERT_TRUE(session);
    // Counts from the chip's own start time and not from the moment captured above, so the gap is
    // exactly 3909 seconds whatever time the session recorded.
    now = session->startedAt().addSecs(3909);
    EXPECT_EQ(session->elapsed(), "1:05:09");
    // The interface scale set earlier still holds for this new chip: 11 × 1.4 = 15.4.
    EXPECT_DOUBLE_EQ(session->labelPoints(), 15.4);
    EXPECT_EQ(session->accessibleName(), "End study session");
    // Clicking the chip takes the same route as the menu command: it opens the end sheet and
    // leaves the session running until that is confirmed.
    session->click();
    EXPECT_TRUE(window->isSheetShown(ContentView::Sheet::endSession));
}

}  // namespace
