/*
 * Tests the dialogs that end a study session and list past ones, over a real session store in a
 * temporary folder. Time is a plain number that the tests move forward, and the store and the
 * model read it through the same clock, so durations come out exact. A test prepares sessions
 * through the model or straight in the store, shows a sheet, works its child widgets by object
 * name, and then checks the visible texts, the model and the stored records. The closing test
 * covers the text clamping helper without any sheet.
 */
#include "app/sessions/SessionEndSheet.h"
#include "app/sessions/SessionHistorySheet.h"
#include "app/sessions/SheetStyle.h"
#include "desk/SessionModel.h"
#include "layout_model/SeedLayouts.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using app::SessionEndSheet;
using app::SessionHistorySheet;
using desk::SessionModel;

namespace {

struct SessionSheetsTest : ::testing::Test {
    QTemporaryDir dir;
    double now = 1'800'000'000;
    // Reads the field at each call, so changing "now" moves the time for the store and the model
    // together. The order of these members matters: the folder, the time and the clock must exist
    // before the store and the model built from them.
    corpus::UnixClock clock = [this] { return now; };
    corpus::SessionStore store{dir.path() + "/sessions.sqlite", clock};
    SessionModel model{&store, clock};
    platform::Settings settings{dir.path() + "/settings.json"};

    template <typename T>
    static T* child(QWidget& parent, const char* name) {
        T* found = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// Texts come in a fixed order: start, duration, note. A label that is absent is skipped, so a list
// of two means the row has no note line.
QStringList rowTexts(QWidget& row) {
    QStringList texts;
    for (const char* name : {"startedLabel", "durationLabel", "noteLabel"})
        if (auto* label = row.findChild<QLabel*>(name)) texts.append(label->text());
    return texts;
}

}  // namespace

TEST_F(SessionSheetsTest, EndSheetShowsTheRunningSessionAndEndsItWithTheNote) {
    model.start();
    // 65 × 60 = 3900 seconds, shown as "1 h 5 min". Time moves before the sheet is built, so the
    // sheet sees the session as already that old.
    now += 65 * 60;
    SessionEndSheet sheet(model, settings);
    sheet.show();
    EXPECT_EQ(child<QLabel>(sheet, "titleLabel")->text(), "End Study Session");
    auto* started = child<QLabel>(sheet, "startedLabel");
    EXPECT_TRUE(started->isVisible());
    EXPECT_EQ(started->text(), "Started " + SessionModel::shortTime(now - 65 * 60) + " · 1 h 5 min");
    auto* note = child<QPlainTextEdit>(sheet, "noteField");
    EXPECT_EQ(note->placeholderText(), "What did you find? (optional note)");
    EXPECT_EQ(child<QPushButton>(sheet, "cancelButton")->text(), "Cancel");
    auto* end = child<QPushButton>(sheet, "endSessionButton");
    EXPECT_EQ(end->text(), "End Session");
    EXPECT_TRUE(end->isDefault());

    // Shift+Return breaks the line; Return is the sheet's default action.
    QTest::keyClicks(note, "Psalm 19");
    QTest::keyClick(note, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(note, "heavens");
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(model.activeSession());
    EXPECT_EQ(store.recent(1, false).first().note, "Psalm 19\nheavens");
}

TEST_F(SessionSheetsTest, CancelKeepsTheSessionAndTheNextPresentationStartsEmpty) {
    model.start();
    SessionEndSheet sheet(model, settings);
    sheet.show();
    QTest::keyClicks(child<QPlainTextEdit>(sheet, "noteField"), "draft");
    QTest::mouseClick(child<QPushButton>(sheet, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(model.activeSession());
    // An empty end time in the store shows that cancelling left the record open as well as the
    // model's session.
    EXPECT_FALSE(store.recent(1, false).first().ended);

    // The same sheet object is shown again, so the earlier draft has to be cleared between
    // presentations.
    sheet.show();
    EXPECT_EQ(sheet.note(), "");
}

TEST_F(SessionSheetsTest, EndSheetWithoutASessionOnlyCloses) {
    SessionEndSheet sheet(model, settings);
    sheet.show();
    EXPECT_FALSE(child<QLabel>(sheet, "startedLabel")->isVisible());
    QTest::mouseClick(child<QPushButton>(sheet, "endSessionButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // Pressing End without a session must not write a record.
    EXPECT_TRUE(store.recent(10, false).isEmpty());
}

TEST_F(SessionSheetsTest, NoteFieldGrowsFromThreeToSixLines) {
    SessionEndSheet sheet(model, settings);
    sheet.show();
    auto* note = child<QPlainTextEdit>(sheet, "noteField");
    // Returns the height straight after setting the text, without running the event loop, so the
    // field has to resize itself as its text changes.
    const auto heightFor = [&](int lines) {
        QStringList text;
        for (int i = 0; i < lines; ++i) text.append(QString("line %1").arg(i));
        note->setPlainText(text.join('\n'));
        return note->height();
    };
    const int one = heightFor(1);
    // One and three lines share the minimum height, five is taller, and eight is no taller than
    // six, where the growth stops.
    EXPECT_EQ(heightFor(3), one);
    EXPECT_GT(heightFor(5), one);
    EXPECT_EQ(heightFor(8), heightFor(6));
    EXPECT_GT(heightFor(6), heightFor(5));
}

TEST_F(SessionSheetsTest, FontsFollowTheInterfaceTextScale) {
    // Expected sizes are the bases 13, 12 and 10.5 times the scale: "medium" is 1.12, so 13 × 1.12
    // = 14.56, and "large" is 1.25, so 10.5 × 1.25 = 13.125. A null entry means the setting is
    // absent; the unknown "huge" gives the base sizes too.
    const struct {
        const char* raw;
        double title, body, caption;
    } cases[] = {
        {nullptr, 13, 12, 10.5},          {"medium", 14.56, 13.44, 11.76}, {"large", 16.25, 15, 13.125},
        {"extraLarge", 18.2, 16.8, 14.7}, {"huge", 13, 12, 10.5},
    };
    model.start();
    // One ended session with a note gives the history a row that has both a duration and a note
    // label to measure.
    store.end(model.activeSession()->id, "note");
    for (const auto& c : cases) {
        if (c.raw)
            settings.setValue("uiTextScale", QString(c.raw));
        else
            settings.remove("uiTextScale");
        SessionEndSheet end(model, settings);
        end.show();
        EXPECT_DOUBLE_EQ(child<QLabel>(end, "titleLabel")->font().pointSizeF(), c.title) << c.raw;
        EXPECT_DOUBLE_EQ(child<QPlainTextEdit>(end, "noteField")->font().pointSizeF(), c.body) << c.raw;
        SessionHistorySheet history(model, settings);
        history.show();
        EXPECT_DOUBLE_EQ(child<QLabel>(history, "titleLabel")->font().pointSizeF(), c.title) << c.raw;
        EXPECT_DOUBLE_EQ(child<QLabel>(history, "durationLabel")->font().pointSizeF(), c.caption) << c.raw;
        EXPECT_DOUBLE_EQ(child<QLabel>(history, "noteLabel")->font().pointSizeF(), c.body) << c.raw;
    }
}

TEST_F(SessionSheetsTest, HistoryWithoutSessionsShowsTheEmptyLine) {
    // The second pass has no store at all and must look just like an empty one. The cast gives
    // both list elements the same pointer type, without which the loop's list would not compile.
    for (corpus::SessionStore* source : {&store, static_cast<corpus::SessionStore*>(nullptr)}) {
        SessionModel sessions(source, clock);
        SessionHistorySheet sheet(sessions, settings);
        sheet.show();
        EXPECT_EQ(child<QLabel>(sheet, "titleLabel")->text(), "Study Sessions");
        EXPECT_EQ(child<QLabel>(sheet, "emptyLabel")->text(),
                  "No sessions yet. Start one from the Session menu.");
        EXPECT_TRUE(sheet.findChildren<QWidget*>("sessionRow").isEmpty());
        QTest::mouseClick(child<QPushButton>(sheet, "doneButton"), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }
}

TEST_F(SessionSheetsTest, HistoryListsTheThirtyNewestWithTheirNotes) {
    // Makes 31 sessions of 600 seconds each, 60 seconds apart. The last one, i = 30, is the newest
    // and has an eight-line note; the one before has a short note and the others have none.
    for (int i = 0; i < 31; ++i) {
        const auto id = store.start("{}");
        now += 600;
        store.end(id, i == 30 ? "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight" : i == 29 ? "short" : "");
        now += 60;
    }
    SessionHistorySheet sheet(model, settings);
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(460, 380));
    const auto rows = sheet.findChildren<QWidget*>("sessionRow");
    ASSERT_EQ(rows.size(), 30);
    const auto newest = store.recent(1, false).first();
    EXPECT_EQ(rows.first()->property("sessionID").toLongLong(), newest.id);
    // Ids rise by one per session, so thirty rows end at the newest id minus 29 and the first
    // session made has no row.
    EXPECT_EQ(sheet.shownSessions().last().id, newest.id - 29);  // the oldest one is left out

    // 600 seconds read "10 min", and of the eight note lines two remain, the second marked with an
    // ellipsis.
    EXPECT_EQ(rowTexts(*rows[0]),
              QStringList({app::sessions::abbreviatedDateTime(newest.started), "10 min", "one\ntwo…"}));
    EXPECT_EQ(rowTexts(*rows[1]).last(), "short");
    EXPECT_EQ(rowTexts(*rows[2]).size(), 2);  // no note line
    auto* resume = rows[0]->findChild<QPushButton*>("resumeButton");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->text(), "Resume");
    EXPECT_EQ(resume->toolTip(), "Restore this session's layout and music");
}

TEST_F(SessionSheetsTest, AnOpenSessionsDurationGrowsEachTimeTheSheetIsDrawn) {
    model.start();
    SessionHistorySheet sheet(model, settings);
    sheet.show();
    EXPECT_EQ(rowTexts(*sheet.findChild<QWidget*>("sessionRow"))[1], "0 min");
    sheet.hide();
    now += 61 * 60;
    sheet.show();
    // The row is looked up again after the second showing, so the test does not rely on the
    // earlier widget surviving the redraw.
    EXPECT_EQ(rowTexts(*sheet.findChild<QWidget*>("sessionRow"))[1], "1 h 1 min");
}

TEST_F(SessionSheetsTest, ResumeAppliesAValidSnapshotAndKeepsTheSessionRunning) {
    const layout_model::Layout desk = layout_model::SeedLayouts::researchDesk("45001017");
    std::optional<layout_model::Layout> applied;
    int applications = 0;
    // Stands in for the desk: it records the layout handed over and counts the calls, so a refused
    // snapshot shows up as a count of 0.
    model.applyLayout = [&](const layout_model::Layout& layout) {
        applied = layout;
        ++applications;
    };
    // The model takes its snapshot from this hook when a session starts, so it has to be set
    // before each start.
    model.currentLayoutJSON = [] { return QStringLiteral("{}"); };
    model.start();  // snapshot "{}": the desk was gone
    model.end("");
    now += 60;
    model.currentLayoutJSON = [&] { return QString::fromUtf8(desk.encoded()); };
    model.start();

    SessionHistorySheet sheet(model, settings);
    sheet.show();
    const auto rows = sheet.findChildren<QWidget*>("sessionRow");
    ASSERT_EQ(rows.size(), 2);
    // Rows run from newest to oldest, so index 1 is the session with the "{}" snapshot. Resuming
    // it closes the sheet but applies nothing.
    QTest::mouseClick(rows[1]->findChild<QPushButton*>("resumeButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(applications, 0);

    sheet.show();
    QTest::mouseClick(sheet.findChildren<QWidget*>("sessionRow")[0]->findChild<QPushButton*>("resumeButton"),
                      Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    ASSERT_EQ(applications, 1);
    // The comparison uses the decoded and validated form of the desk, the form a stored snapshot
    // has after being read back.
    EXPECT_EQ(applied, layout_model::Layout::decodeValidated(desk.encoded()));
    EXPECT_TRUE(model.activeSession());
    // Resuming starts no session of its own: the two records made above are still the only ones.
    EXPECT_EQ(store.recent(10, false).size(), 2);
}

TEST(SheetStyle, NotesAreClampedToTheirLines) {
    const QFont font;
    EXPECT_EQ(app::sessions::clampedLines("a\nb", font, 300, 2), QStringList({"a", "b"}));
    EXPECT_EQ(app::sessions::clampedLines("a\nb\nc", font, 300, 2), QStringList({"a", "b…"}));
    // A single paragraph of 200 words has to wrap at 200 pixels; the ellipsis added to the second
    // line counts towards that width.
    const QStringList wrapped = app::sessions::clampedLines(QString("word ").repeated(200), font, 200, 2);
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_TRUE(wrapped.last().endsWith(u'…'));
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(wrapped.last()), 200);
}
