// The quick-open palette and the passage picker as the reader meets them in the window.
#include "app/shell/ContentView.h"
#include "app/shell/PassageNavButton.h"
#include "app/shell/PassagePicker.h"
#include "app/shell/QuickOpenView.h"
#include "app_shell/ShellFixture.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "platform/AppNotifications.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using app::ContentView;

namespace {

struct QuickOpenViewTest : ShellFixture {
    ContentView* window = nullptr;
    void SetUp() override {
        ShellFixture::SetUp();
        start({"-uitest"});
        window = study->openWindow();
        window->show();
    }
    app::QuickOpenView* palette() {
        platform::AppNotifications::shared().post("quickOpenRequested");
        return qobject_cast<app::QuickOpenView*>(window->sheet(ContentView::Sheet::quickOpen));
    }
    static void key(app::QuickOpenView* view, Qt::Key k) { QTest::keyClick(view->field(), k); }
    // The rows are found off the window's thread after a pause in typing: waits for them.
    static void settled(app::QuickOpenView* view) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !view->pending(); }, 10000));
    }
};

// A palette over the window it serves, not a window of its own (no title bar or window buttons):
// centred across the window near its top, drawn there, and closed by a click elsewhere in the window.
TEST_F(QuickOpenViewTest, ThePaletteIsAPanelInsideItsWindow) {
    window->resize(1100, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    app::QuickOpenView* view = palette();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->isVisible(); }));
    EXPECT_FALSE(view->isWindow());
    EXPECT_EQ(view->window(), window->window());
    const QRect inWindow(view->mapTo(window, QPoint(0, 0)), view->size());
    EXPECT_TRUE(window->rect().contains(inWindow));
    EXPECT_NEAR(inWindow.center().x(), window->width() / 2, 2);
    EXPECT_LT(inWindow.top(), window->height() / 3);
    EXPECT_TRUE(view->field()->hasFocus() || QApplication::focusWidget() == nullptr);

    // Drawn in the window: the window's own picture holds the palette's field.
    view->field()->setText("Rom 1:17");
    const QImage shot = window->grab().toImage();
    const QImage alone = view->grab().toImage();
    const QPoint probe = view->field()->mapTo(window, view->field()->rect().center());
    const QPoint own = view->field()->mapTo(view, view->field()->rect().center());
    EXPECT_EQ(shot.pixelColor(probe), alone.pixelColor(own));

    // Keeps its place across the window when the window is resized.
    window->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_NEAR(view->mapTo(window, QPoint(0, 0)).x() + view->width() / 2, window->width() / 2, 2);

    // A click elsewhere in the window closes it, as Escape does.
    QWidget* elsewhere = window->childAt(window->width() / 2, window->height() - 40);
    ASSERT_NE(elsewhere, nullptr);
    QTest::mouseClick(elsewhere, Qt::LeftButton, {},
                      elsewhere->mapFrom(window, QPoint(window->width() / 2, window->height() - 40)));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isSheetShown(ContentView::Sheet::quickOpen); }));

    app::QuickOpenView* again = palette();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return again->isVisible(); }));
    key(again, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->isSheetShown(ContentView::Sheet::quickOpen); }));
}

TEST_F(QuickOpenViewTest, AVerseOpensWithHistoryAndCloses) {
    app::QuickOpenView* view = palette();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->hint()->text(),
              "Try \u201CHab 2:4\u201D, a note title, \u201Cpistis\u201D, or ask a question.");
    QTest::keyClicks(view->field(), "Rom 1:17");
    settled(view);
    ASSERT_FALSE(view->results().isEmpty());
    EXPECT_EQ(view->results().first().label, "Romans 1:17");
    key(view, Qt::Key_Return);
    EXPECT_EQ(study->model().bookNum(), 45);
    EXPECT_EQ(study->controller()->navigator().currentVerseID(), 45001017);
    EXPECT_FALSE(study->controller()->history().backStack().isEmpty());
    EXPECT_FALSE(window->isSheetShown(ContentView::Sheet::quickOpen));
}

TEST_F(QuickOpenViewTest, ArrowsClampTypingResetsAndReturnWithoutRowsStays) {
    app::QuickOpenView* view = palette();
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view->field(), "zq");  // no rows
    settled(view);
    key(view, Qt::Key_Down);
    EXPECT_EQ(view->selection(), 0);
    key(view, Qt::Key_Return);
    EXPECT_TRUE(window->isSheetShown(ContentView::Sheet::quickOpen));
    EXPECT_EQ(view->hint()->text(), "No matches.");

    view->field()->setText("Rom 1:17");  // the verse and the ask row
    settled(view);
    ASSERT_EQ(view->results().size(), 2);
    key(view, Qt::Key_Down);
    key(view, Qt::Key_Down);
    EXPECT_EQ(view->selection(), 1);
    key(view, Qt::Key_Up);
    key(view, Qt::Key_Up);
    EXPECT_EQ(view->selection(), 0);
    key(view, Qt::Key_Down);
    QTest::keyClicks(view->field(), " ");
    EXPECT_EQ(view->selection(), 0);
    key(view, Qt::Key_Escape);
    EXPECT_FALSE(window->isSheetShown(ContentView::Sheet::quickOpen));
    EXPECT_EQ(study->model().bookNum(), 1);
}

TEST_F(QuickOpenViewTest, TheSelectedRowIsDrawnSelected) {
    app::QuickOpenView* view = palette();
    ASSERT_NE(view, nullptr);
    view->field()->setText("Rom 1:17");  // the verse and the ask row
    settled(view);
    ASSERT_EQ(view->results().size(), 2);
    auto* list = view->findChild<QListWidget*>("quickOpenList");
    ASSERT_NE(list, nullptr);
    // A point of each row's background, left of its icon.
    const auto background = [&](int row) {
        const QImage image = list->grab().toImage();
        const QRect rect = list->visualItemRect(list->item(row));
        return image.pixelColor(rect.left() + 3, rect.center().y());
    };
    const QColor base = list->viewport()->palette().color(QPalette::Base);
    EXPECT_NE(background(0), background(1));
    EXPECT_EQ(background(1), base);
    key(view, Qt::Key_Down);
    EXPECT_NE(background(1), base);
    EXPECT_EQ(background(0), base);
    // The tint is the accent's.
    const QColor accent = view->palette().color(QPalette::Highlight);
    const QColor tinted = background(1);
    const auto toward = [](int from, int to, int value) { return (to - from) * (value - from) >= 0; };
    EXPECT_TRUE(toward(base.red(), accent.red(), tinted.red()) &&
                toward(base.green(), accent.green(), tinted.green()) &&
                toward(base.blue(), accent.blue(), tinted.blue()));
}

TEST_F(QuickOpenViewTest, SpacedUnspacedAndTerseReferencesGiveAVerseRow) {
    app::QuickOpenView* view = palette();
    ASSERT_NE(view, nullptr);
    for (const char* query : {"jn 3 16", "John 3 16", "jn3:16", "Jn. 3.16", "joh 3:16"}) {
        view->field()->setText(query);
        settled(view);
        ASSERT_FALSE(view->results().isEmpty()) << query;
        EXPECT_EQ(view->results().first().label, "John 3:16") << query;
    }
    view->field()->setText("ro8 28");
    settled(view);
    ASSERT_FALSE(view->results().isEmpty());
    EXPECT_EQ(view->results().first().label, "Romans 8:28");
}

// Rows are looked for after a pause and off the window's thread: the list keeps the last rows until
// the new ones arrive, a newer query supersedes an older one, and 6 KB typed at machine speed never
// holds the window.
TEST_F(QuickOpenViewTest, TypingNeverWaitsForTheRows) {
    app::QuickOpenView* view = palette();
    ASSERT_NE(view, nullptr);
    view->field()->setText("Rom 1:17");
    settled(view);
    ASSERT_EQ(view->results().size(), 2);
    view->field()->setText("Jn 3:1");
    view->field()->setText("John 3:16");
    EXPECT_TRUE(view->pending());
    EXPECT_EQ(view->results().first().label, "Romans 1:17");
    EXPECT_EQ(view->list()->count(), 2);
    settled(view);
    EXPECT_EQ(view->results().first().label, "John 3:16");

    view->field()->clear();
    QString typed;
    while (typed.size() < 6 * 1024) typed += QStringLiteral("grace and peace from Rom 1:7 \"faith\" ");
    typed.truncate(6 * 1024);
    qint64 longest = 0;
    QElapsedTimer whole;
    whole.start();
    for (qsizetype at = 0; at < typed.size(); at += 64) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(view->field(), typed.mid(at, 64));
        longest = std::max(longest, clock.elapsed());
    }
    EXPECT_LT(longest, 500);  // 64 keys; a search per key once took seconds each
    settled(view);
    EXPECT_LT(whole.elapsed(), 20'000);
    ASSERT_FALSE(view->results().isEmpty());
    EXPECT_EQ(view->results().last().kind, desk::QuickOpenResult::Kind::ask);
    EXPECT_EQ(view->results().last().query, desk::QuickOpen::trimmed(typed));
}

TEST_F(QuickOpenViewTest, PickerJumpsToChaptersAndVerses) {
    study->controller()->navigator().navigate(45, 1, 1, true);
    auto* button = window->findChild<app::PassageNavButton*>("passageNavButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Romans 1");
    button->click();
    app::PassagePicker* picker = button->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->bookList()->currentItem()->text(), "Romans");
    EXPECT_TRUE(picker->chapterButton(1)->property("highlighted").toBool());

    picker->chapterButton(3)->click();  // moves on the next turn, stays open
    QTest::qWait(0);
    QApplication::processEvents();
    EXPECT_EQ(study->model().chapterNum(), 3);
    EXPECT_TRUE(button->isPickerShown());

    picker->chooseBook(1);  // another book: chapter 1's verses; verse 3 jumps to Genesis 1:3
    ASSERT_NE(picker->verseButton(3), nullptr);
    picker->verseButton(3)->click();
    EXPECT_FALSE(button->isPickerShown());
    QApplication::processEvents();
    EXPECT_EQ(study->controller()->navigator().currentVerseID(), 1001003);
    EXPECT_EQ(button->title(), "Genesis 1");
}

}  // namespace
