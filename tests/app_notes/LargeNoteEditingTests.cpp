// Long notes open editable in a note tab: keys typed while the note is still being made ready reach
// the whole note, and the file holds exactly the note with what was typed.
#include "VaultViewsFixture.h"

#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/NoteTabView.h"
#include "desk/SharedNote.h"

#include <QTest>

using namespace vaultviews;
using app::NoteTabView;

namespace {

struct LargeNoteEditingTest : NoteTabViewsTest {
    void SetUp() override {
        NoteTabViewsTest::SetUp();
        // The interval is set on the shared notes object before a test opens a view, so typed text
        // is written about 20 ms later and the wait for the file stays short.
        desk::SharedNotes::shared().setAutosaveInterval(autosaveMs);
    }
    static constexpr int autosaveMs = 20;
};

// Appends whole blocks until the size is reached, so the result ends on a blank line and can
// exceed the size by less than one block. The verse number cycles from 1 to 39.
QByteArray studyNote(qsizetype size) {
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += QStringLiteral(
                   "## Day %1\nRead Rom 8:%2 and *prayed*; see [[Prayer journal]].\n> [!verse] "
                   "Romans 8:28\n> And we know that all things work together for good.\n- [ ] "
                   "copy the verse\n\n")
                   .arg(i)
                   .arg(i % 39 + 1)
                   .toUtf8();
    return out;
}

TEST_F(LargeNoteEditingTest, TypedTextReachesTheFileOfALongNoteExactly) {
    QByteArray journal;
    // Each pass adds one line break, so this stops at exactly 5004 lines; day 150 starts again at
    // Ps 1.
    for (int day = 0; journal.count('\n') < 5004; ++day)
        journal += QStringLiteral("Day %1: read Ps %2, the mercy of God is new every morning.\n")
                       .arg(day)
                       .arg(day % 150 + 1)
                       .toUtf8();
    QByteArray links;
    for (int i = 0; i < 4990; ++i)
        links += QStringLiteral("- [[Sermon %1]] heard on the Lord's day\n").arg(i).toUtf8();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each case is long in its own way: bytes, line count, one unbroken line (4571 repeats),
    // links, or CRLF line ends.
    const Case cases[] = {
        {"2 MB.md", studyNote(2 << 20)},
        {"Journal.md", journal},
        {"Line.md",
         QByteArray("In the beginning God created the heaven and the earth. ").repeated(250 * 1024 / 56)},
        {"Links.md", links},
        {"Windows.md", studyNote(300 * 1024).replace("\n", "\r\n")},
    };
    for (const Case& c : cases) write(c.name, c.bytes);
    openVault();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk(LayoutNode(pane({noteTab(c.name)})));
        NoteTabView* view = show(noteTab(c.name));
        EXPECT_FALSE(view->isLarge());
        VaultKit::MarkdownTextView* text = view->editor()->textView();
        QApplication::setActiveWindow(view);
        text->setFocus();
        // At once, while the note may still be made ready: at its beginning, then at its end.
        QTest::keyClicks(text, "Begun. ");
        // Without this jump the next keys would land right after "Begun. " instead of at the end
        // of the note.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, " Ended.");
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "[ok]");
        // Return has to be saved with the line end the note already uses, so the CRLF case expects
        // "\r\n" for both presses.
        const QByteArray lineEnd = c.bytes.contains("\r\n") ? "\r\n" : "\n";
        const QByteArray expected = "Begun. " + c.bytes + " Ended." + lineEnd + lineEnd + "[ok]";
        // Autosaves may write partial typing first, so the file is polled until it matches in
        // full. A failure prints sizes, not megabytes of text, and ends the test.
        ASSERT_TRUE(testsupport::waitUntil([&] { return read(c.name) == expected; }, 20000))
            << read(c.name).size() << " bytes, " << expected.size() << " expected";
        EXPECT_FALSE(view->editor()->textView()->isReadOnly());
        // Drops this case's view before the next one opens; view and text must not be used after
        // it.
        views.clear();
    }
}

}  // namespace
