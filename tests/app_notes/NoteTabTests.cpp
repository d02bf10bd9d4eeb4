#include "VaultViewsFixture.h"

#include "VaultKit/LargeNote.h"
#include "VaultKit/NoteWriter.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/ConflictBar.h"
#include "app/notes/EmptyStateView.h"
#include "app/notes/NoteBacklinks.h"
#include "app/notes/NoteTabView.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/VerseInsertPanel.h"
#include "desk/SharedNote.h"
#include "platform/AppNotifications.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

using namespace vaultviews;
using app::NoteTabView;

namespace {

struct NoteTabTest : NoteTabViewsTest {
    int saves = 0;
    QStringList exportsAsked;

    void SetUp() override {
        NoteTabViewsTest::SetUp();
        desk::SharedNotes::shared().setAutosaveInterval(autosaveMs);
        VaultKit::NoteWriter::beforeReplaceHook() = [this](const QString&) { ++saves; };
        NoteTabView::savePathProvider() = [this](QWidget*, const QString& name,
                                                 std::function<void(const QString&)>) {
            exportsAsked.append(name);
        };
    }
    void TearDown() override {
        views.clear();
        VaultKit::NoteWriter::beforeReplaceHook() = {};
        NoteTabView::savePathProvider() = nullptr;
        NoteTabViewsTest::TearDown();
    }
    void type(NoteTabView* view, const QString& text) {
        view->editor()->textView()->setFocus();
        view->editor()->textView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(view->editor()->textView(), text);
    }
    void wait(int ms) { QTest::qWait(ms); }
    static constexpr int autosaveMs = 20;
};

}  // namespace

TEST_F(NoteTabTest, AutosaveLeavingConflictAndCopy) {
    write("Note.md", "# Note\n");
    openVault();
    const TabDescriptor tab = noteTab("Note.md");
    desk(LayoutNode(pane({tab})));
    NoteTabView* view = show(tab);
    EXPECT_EQ(controller->lastNoteRelPath(), "Note.md");
    EXPECT_FALSE(view->saveButton()->isEnabled());
    for (const char* edit : {"a", "b", "c"}) {
        type(view, edit);
        wait(5);
    }
    EXPECT_TRUE(view->dirtyDot()->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isDirty(); }, 2000));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(read("Note.md"), "# Note\nabc");

    // Left dirty: saved at once; left clean: nothing written.
    type(view, "d");
    view->hide();
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(read("Note.md"), "# Note\nabcd");
    view->show();
    view->hide();
    EXPECT_EQ(saves, 2);
    view->show();

    // Another program writes: the save is refused and the bar asks, never an alert; retries write
    // nothing and the file keeps its text.
    QTest::qWait(20);
    write("Note.md", "outside\n");
    type(view, "e");
    view->save();
    EXPECT_TRUE(view->conflictBar()->isVisible());
    view->save();
    EXPECT_EQ(dialog<QMessageBox>("noteSaveConflictAlert"), nullptr);
    EXPECT_EQ(read("Note.md"), "outside\n");
    EXPECT_TRUE(view->dirtyDot()->isVisible());

    // The last view goes: the edits go to a copy beside the note.
    QSignalSpy copies(&desk::SharedNotes::shared(), &desk::SharedNotes::conflictCopyWritten);
    views.clear();
    ASSERT_EQ(copies.size(), 1);
    const QString copy = copies[0][1].toString();
    EXPECT_TRUE(copy.startsWith("Note (conflict ")) << copy.toStdString();
    EXPECT_EQ(read(copy), "# Note\nabcde");
    EXPECT_EQ(read("Note.md"), "outside\n");
}

TEST_F(NoteTabTest, NoVaultIsNotFound) {
    NoteTabView* view = show(noteTab("Missing.md"));
    EXPECT_TRUE(view->isMissing());
    EXPECT_TRUE(view->notFound()->isVisible());
    EXPECT_EQ(view->notFound()->titleLabel()->text(), "Note not found");
    EXPECT_EQ(view->notFound()->descriptionLabel()->text(), "Missing.md");
}

TEST_F(NoteTabTest, NotificationsReachOnlyTheActiveTabAndAppendOnce) {
    write("A.md", "# A\n");
    write("B.md", "# B\n");
    openVault();
    const TabDescriptor a = noteTab("A.md"), b = noteTab("B.md"), aAgain = noteTab("A.md");
    const TabDescriptor scripture = TabDescriptor::make(TabKind::scripture, {}, "43003016");
    const Pane left(QUuid::createUuid(), {a, scripture}, 1);
    const Pane right(QUuid::createUuid(), {b, aAgain}, 0);
    desk(LayoutNode(
        layout_model::Split{layout_model::Axis::horizontal, 0.5, LayoutNode(left), LayoutNode(right)}));
    controller->setActivePaneID(left.id);
    NoteTabView* viewA = show(a);
    NoteTabView* viewB = show(b);
    NoteTabView* viewA2 = show(aAgain);
    platform::AppNotifications::shared().post("exportNoteRequested");
    EXPECT_TRUE(exportsAsked.isEmpty());  // a scripture tab is active
    controller->setActivePaneID(right.id);
    platform::AppNotifications::shared().post("exportNoteRequested");
    EXPECT_EQ(exportsAsked, QStringList({"B.pdf"}));

    // Reading mode switches to editing and the sheet opens.
    controller->setTabState(b.id, "noteMode", "read");
    viewB->setTab(controller->layout().pane(right.id)->tabs[0]);
    EXPECT_TRUE(viewB->isReading());
    platform::AppNotifications::shared().post("insertVerseRequested");
    EXPECT_FALSE(viewB->isReading());
    ASSERT_NE(viewB->verseInsertPanel(), nullptr);
    EXPECT_EQ(viewA->verseInsertPanel(), nullptr);
    viewB->insertPending("> [!verse] John 3:16\n> For God so loved the world");
    EXPECT_TRUE(viewB->text().contains("> [!verse] John 3:16")) << viewB->text().toStdString();

    // An append of another path is ignored; this one's arrives once for both views of A.
    platform::AppNotifications::shared().post("appendToNote", {{"relPath", "C.md"}, {"snippet", "x"}});
    platform::AppNotifications::shared().post("appendToNote",
                                              {{"relPath", "A.md"}, {"snippet", "\n[[B]]\n"}});
    EXPECT_EQ(viewA->text(), "# A\n\n[[B]]\n");
    EXPECT_EQ(viewA2->text(), "# A\n\n[[B]]\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewA->isDirty(); }, 2000));
    EXPECT_EQ(read("A.md"), "# A\n\n[[B]]\n");
}

TEST_F(NoteTabTest, LinksOpenInACompanionPane) {
    write("Studies/Romans 1.md", "# Romans 1\nSee [[Nowhere]] and John 3:16.\n");
    openVault();
    const TabDescriptor tab = noteTab("Studies/Romans 1.md");
    const Pane only = pane({tab});
    desk(LayoutNode(only));
    NoteTabView* view = show(tab);
    view->openLink(VaultKit::EditorLink::wiki("Nowhere"));
    EXPECT_EQ(controller->layout().panes().size(), 2);  // split off all the same
    view->openLink(VaultKit::EditorLink::verse(43003016), true);
    const auto panes = controller->layout().panes();
    ASSERT_EQ(panes.size(), 3);
    EXPECT_EQ(panes[1].tabs[panes[1].activeTab].kind, TabKind::scripture);
    EXPECT_EQ(panes[1].tabs[panes[1].activeTab].position, "43003016");

    // PDF: the suggested name, a real file, the body at 12 points whatever "bodySize" says.
    platform::Settings::standard().setValue("bodySize", 20);
    view->exportPDF();
    EXPECT_EQ(exportsAsked, QStringList({"Romans 1.pdf"}));
    const QString pdf = vaultDir.path() + "/out.pdf";
    view->writePDF(pdf);
    // Written on a thread of its own: the window's thread is free meanwhile.
    ASSERT_TRUE(view->pdfExport() && view->pdfExport()->isRunning());
    // The audited writer renames the whole file into place: once it is there, it is whole.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(pdf); }, 30000));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
}

TEST_F(NoteTabTest, BacklinksAndMentions) {
    write("Grace.md", "# Grace\nSee [[Grace]] itself.\n");
    for (int i = 1; i <= 7; ++i) write(QString("Link %1.md").arg(i), "About [[Grace]] and grace.\n");
    for (int i = 1; i <= 6; ++i) write(QString("Mention %1.md").arg(i), "A word on grace here.\n");
    write("Lonely.md", "# Lonely\n");
    openVault();
    auto lists = app::NoteBacklinks::lists(vault.get(), "Grace.md");
    EXPECT_EQ(lists.backlinks.size(), 8);  // its own link counts as a backlink, never as a mention
    ASSERT_EQ(lists.mentions.size(), 6);
    for (const auto& [note, excerpt] : lists.mentions) EXPECT_TRUE(note.title.startsWith("Mention"));

    app::NoteBacklinks section(controller.get(), vault.get());
    section.setNotePath("Grace.md");
    const QStringList texts = section.shownTexts();
    EXPECT_EQ(texts.first(), "BACKLINKS · 8");
    EXPECT_EQ(texts.last(), "…AND 3 MORE");
    EXPECT_TRUE(texts.contains("MENTIONS · 6"));
    EXPECT_EQ(texts.count("Link 4"), 1);  // Grace, Link 1 … Link 4 in title order
    EXPECT_EQ(texts.count("Link 5"), 0);

    write("Mention 7.md", "Grace again, grace.\n");
    pass();
    EXPECT_TRUE(app::NoteBacklinks::lists(vault.get(), "Grace.md").mentions.isEmpty());
    EXPECT_FALSE(section.shownTexts().contains("MENTIONS · 7"));

    for (int i = 5; i <= 7; ++i) QFile::remove(vaultPath(QString("Link %1.md").arg(i)));
    pass();
    section.rebuild();
    EXPECT_FALSE(section.shownTexts().join("|").contains("MORE"));
    EXPECT_TRUE(section.shownTexts().contains("BACKLINKS · 5"));

    section.setNotePath("Lonely.md");
    EXPECT_TRUE(section.isHidden());
    write("Unindexed.md", "[[Grace]]\n");
    section.setNotePath("Unindexed.md");
    EXPECT_TRUE(section.isHidden());
}

TEST_F(NoteTabTest, ATabFollowsItsFileAndItsBarKeepsBothTexts) {
    write("Note.md", "# Note\n\nline one\nline two\n");
    openVault();
    const TabDescriptor tab = noteTab("Note.md");
    desk(LayoutNode(pane({tab})));
    NoteTabView* view = show(tab);
    auto* text = view->editor()->textView();
    QTextCursor caret(text->document());
    caret.setPosition(10);
    text->setTextCursor(caret);

    // Clean: another program's text shows at once, the caret where it was.
    write("Note.md", "# Note\n\nline one, changed elsewhere\n");
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->text().contains("changed elsewhere"); }, 5000));
    EXPECT_EQ(view->editor()->textView()->toPlainText(), "# Note\n\nline one, changed elsewhere\n");
    EXPECT_EQ(text->textCursor().position(), 10);
    EXPECT_FALSE(view->conflictBar()->isVisible());

    using Choice = VaultKit::NoteConflict::Choice;
    const struct {
        Choice choice;
        QPushButton* (app::ConflictBar::*button)() const;
    } choices[] = {{Choice::reload, &app::ConflictBar::reloadButton},
                   {Choice::keepMine, &app::ConflictBar::keepMineButton},
                   {Choice::saveAsCopy, &app::ConflictBar::saveCopyButton}};
    int round = 0;
    for (const auto& c : choices) {
        SCOPED_TRACE(round);
        const QString mine = QString("mine %1").arg(++round), theirs = QString("theirs %1\n").arg(round);
        type(view, mine);
        write("Note.md", theirs.toUtf8());
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->conflictBar()->isVisible(); }, 5000));
        EXPECT_TRUE(view->text().endsWith(mine));  // the editor keeps the reader's text
        (view->conflictBar()->*c.button)()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->conflictBar()->showsNotice());
        // Both texts are on disk, one in the note and one in a copy beside it.
        QStringList texts;
        for (const QString& name : QDir(vaultPath()).entryList({"*.md"}, QDir::Files))
            texts.append(QString::fromUtf8(read(name)));
        EXPECT_TRUE(texts.contains(theirs)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.endsWith(mine); }));
        EXPECT_EQ(read("Note.md") == theirs, c.choice != Choice::keepMine);
        EXPECT_FALSE(view->isDirty());
        view->conflictBar()->okButton()->click();
        settle();
        // Keep Mine leaves the reader's text in the note; the other choices show the disk's.
        if (c.choice == Choice::saveAsCopy) {
            const QStringList tabs = noteTabPaths();
            EXPECT_TRUE(std::any_of(tabs.begin(), tabs.end(),
                                    [](const QString& p) { return p.startsWith("Note (conflict "); }))
                << "the copy opens beside the note: " << tabs.join(", ").toStdString();
        }
    }
}

TEST_F(NoteTabTest, AppendLinkReachesANoteInAHiddenTab) {
    write("Journal.md", "# Journal\n");
    write("Grace.md", "# Grace\n");
    openVault();
    // The journal's view is built but not showing (as when another tab of its pane is).
    const TabDescriptor journal = noteTab("Journal.md");
    desk(LayoutNode(pane({journal})));
    NoteTabView* view = show(journal);
    type(view, "typing");
    view->hide();  // leaving writes the edits; the note stays held by the hidden view
    controller->setLastNoteRelPath("Journal.md");
    desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(), vault.get(),
                                        "Grace");
    EXPECT_EQ(view->text(), "# Journal\ntyping\n[[Grace]]\n");
    EXPECT_EQ(read("Journal.md"), "# Journal\ntyping\n[[Grace]]\n");

    // No view at all (a tab never shown): straight into the file.
    views.clear();
    desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(), vault.get(),
                                        "Faith");
    EXPECT_EQ(read("Journal.md"), "# Journal\ntyping\n[[Grace]]\n\n[[Faith]]\n");
    EXPECT_FALSE(vault->conflictMessage());
    // A note that is gone: said, not silently dropped.
    QFile::remove(vaultPath("Journal.md"));
    desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(), vault.get(),
                                        "Hope");
    ASSERT_TRUE(vault->conflictMessage());
    EXPECT_TRUE(vault->conflictMessage()->contains("Journal.md"));
}

TEST_F(NoteTabTest, ANewNoteOnAVerseTakesTheKeyboard) {
    write("John 3.16.md", "# John 3:16\n\nbody");
    openVault();
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    const TabDescriptor tab = noteTab("John 3.16.md");
    desk(LayoutNode(pane({tab})));
    desk::SharedNotes::shared().requestFocus("John 3.16.md");
    NoteTabView* view = show(tab);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->editor()->textView()->hasFocus(); }, 3000));
    EXPECT_EQ(view->editor()->textView()->textCursor().position(),
              view->editor()->textView()->document()->characterCount() - 1);
    QTest::keyClicks(QApplication::focusWidget(), " more");
    EXPECT_TRUE(view->text().endsWith("body more"));
}

// Hostile notes: each opens without styling what cannot be styled in time, says so in the tab, and
// leaves its file byte-identical; the PDF export of a large note is refused with our sentence.
TEST_F(NoteTabTest, LargeNotesOpenAsPlainTextAndStayUntouched) {
    QByteArray bomb = "# Bomb\n";
    while (bomb.size() < 600 * 1024) bomb += "[[a]]";
    const QList<std::pair<QString, QByteArray>> notes{
        {"Bomb.md", bomb}, {"Line.md", QByteArray(5 << 20, 'w')}, {"Big.md", QByteArray(50 << 20, 'x')}};
    for (const auto& [name, bytes] : notes) write(name, bytes);
    openVault();
    for (const auto& [name, bytes] : notes) {
        SCOPED_TRACE(name.toStdString());
        const TabDescriptor tab = noteTab(name);
        desk(LayoutNode(pane({tab})));
        NoteTabView* view = show(tab);
        EXPECT_TRUE(view->isLarge());
        EXPECT_TRUE(view->largeText()->isVisible());
        EXPECT_FALSE(view->editor()->isVisible());
        // The reason shown: the note's size, or a line too long to lay out at once.
        EXPECT_TRUE(view->largeNotice()->text().startsWith(
            name == "Bomb.md" ? "This note has a line of 600 KB, too long" : "This note is "))
            << view->largeNotice()->text().toStdString();
        EXPECT_TRUE(view->largeNotice()->text().contains("to edit here"));
        EXPECT_LE(view->largeText()->toPlainText().size(), VaultKit::LargeNote::previewLength);
        EXPECT_TRUE(view->editor()->textView()->toPlainText().isEmpty());
        EXPECT_TRUE(bytes.startsWith(view->largeText()->toPlainText().left(500).toUtf8()));
        views.clear();
        ASSERT_TRUE(
            testsupport::runTimersDueWithin(3 * autosaveMs));  // past the autosave: nothing is written
        EXPECT_EQ(read(name), bytes);
    }

    const TabDescriptor tab = noteTab("Bomb.md");
    desk(LayoutNode(pane({tab})));
    NoteTabView* view = show(tab);
    QTemporaryDir out;
    NoteTabView::savePathProvider() = [&](QWidget*, const QString&,
                                          std::function<void(const QString&)> done) {
        done(out.filePath("Bomb.pdf"));
    };
    view->exportButton()->click();
    auto* alert = view->findChild<QMessageBox*>("exportFailedAlert");
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->text().contains("too large to export") ||
                alert->informativeText().contains("too large to export"));
    EXPECT_FALSE(QFile::exists(out.filePath("Bomb.pdf")));
}

// A note that is not valid UTF-8 opens with the bytes replaced, says so, and is written only once the
// reader edits it.
TEST_F(NoteTabTest, ANoteThatIsNotUTF8OpensAndIsWrittenOnlyWhenEdited) {
    const QByteArray bytes = "# Caf\xe9\nGrace \xff and peace\n";
    write("Latin.md", bytes);
    openVault();
    const TabDescriptor tab = noteTab("Latin.md");
    desk(LayoutNode(pane({tab})));
    NoteTabView* view = show(tab);
    EXPECT_FALSE(view->notFound()->isVisible());
    EXPECT_TRUE(view->editor()->textView()->toPlainText().startsWith(QStringLiteral("# Caf\uFFFD")));
    EXPECT_TRUE(view->invalidBytesNotice()->isVisible());
    ASSERT_TRUE(testsupport::runTimersDueWithin(3 * autosaveMs));
    EXPECT_EQ(read("Latin.md"), bytes);
    EXPECT_EQ(saves, 0);

    type(view, "!");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isDirty(); }, 2000));
    EXPECT_EQ(read("Latin.md"), QStringLiteral("# Caf\uFFFD\nGrace \uFFFD and peace\n!").toUtf8());
    EXPECT_FALSE(view->invalidBytesNotice()->isVisible());
}

// In a notes panel a few hundred pixels wide the conflict message reads across the whole bar, on
// lines of its own above the buttons, not squeezed into a column beside them.
TEST(ConflictBarLayout, TheMessageHasTheBarsWidthAboveTheButtons) {
    for (const int width : {260, 320, 520}) {
        SCOPED_TRACE(width);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new app::ConflictBar([](VaultKit::NoteConflict::Choice) {}, &host);
        layout->addWidget(bar);
        layout->addStretch(1);
        bar->setConflict(true);
        host.resize(width, 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        QLabel* message = bar->messageLabel();
        EXPECT_GE(message->width(), bar->width() - 2 * 12) << "the message does not span the bar";
        for (QPushButton* button : {bar->reloadButton(), bar->keepMineButton(), bar->saveCopyButton()}) {
            EXPECT_TRUE(button->isVisible());
            EXPECT_GE(button->y(), message->geometry().bottom()) << button->text().toStdString();
            EXPECT_LE(button->geometry().right(), bar->width()) << button->text().toStdString();
        }
        // Drawn: ink reaches the right half of the message's lines, and the lines are few.
        const QImage drawn = message->grab().toImage();
        const QColor ground = drawn.pixelColor(drawn.width() - 1, 0);
        int rightmost = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (std::abs(drawn.pixelColor(x, y).lightness() - ground.lightness()) > 60)
                    rightmost = std::max(rightmost, x);
        EXPECT_GT(rightmost, drawn.width() * 2 / 3);
        const int lines = message->height() / QFontMetrics(message->font()).lineSpacing();
        EXPECT_LE(lines, width < 300 ? 9 : 6);
    }
}

TEST_F(NoteTabTest, ANoteSwappedForALinkOutOfTheVaultShowsAsDeletedAndItsTextIsKept) {
    QTemporaryDir outside;
    const QByteArray secret = "# Secret\n\nnot a note of this vault\n";
    {
        QFile file(outside.path() + "/secret.md");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(secret);
    }
    write("Note.md", "# Note\n\nthe reader's text\n");
    openVault();
    const TabDescriptor tab = noteTab("Note.md");
    desk(LayoutNode(pane({tab})));
    NoteTabView* view = show(tab);
    type(view, "typed");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isDirty(); }, 2000));

    // Another program swaps the clean note for a link to a file outside the vault.
    const QString link = vaultPath("Note.md.link");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path() + "/secret.md").constData(),
                        QFile::encodeName(link).constData()),
              0);
    ASSERT_EQ(
        ::rename(QFile::encodeName(link).constData(), QFile::encodeName(vaultPath("Note.md")).constData()),
        0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->notFound()->isVisible(); }, 5000));
    EXPECT_FALSE(view->editor()->textView()->toPlainText().contains("not a note of this vault"));
    const QString said = view->notFound()->descriptionLabel()->text();
    EXPECT_TRUE(said.contains("treated as deleted")) << said.toStdString();
    const QString kept = said.section(QStringLiteral("kept in “"), 1).section(QStringLiteral("”"), 0, 0);
    ASSERT_FALSE(kept.isEmpty()) << said.toStdString();
    QFile copy(kept);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "# Note\n\nthe reader's text\ntyped");

    // Nothing of the tab reaches the file outside: not a save, not the quit.
    view->save();
    desk::SharedNotes::shared().saveAll();
    QTest::qWait(10 * autosaveMs);
    QFile outsideFile(outside.path() + "/secret.md");
    ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(outsideFile.readAll(), secret);
}
