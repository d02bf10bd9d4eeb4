// The reference tabs on the real databases in a real window (run under Xvfb), kept under the
// build's artifacts folder to be looked at.
#include "app/popovers/VersePopoverContent.h"
#include "app/reference/DictionaryTabView.h"
#include "app/reference/LibraryTabView.h"
#include "app/reference/ProseView.h"
#include "app/reference/WorkbenchTabView.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <memory>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

struct ReferenceScreens : ::testing::Test {
    testsupport::RealDesk desk;
    layout_model::Pane pane;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
        desk.open();
    }
    app::TabBody* open(TabDescriptor tab, QSize size = {1200, 800}) {
        pane = layout_model::Pane(QUuid::createUuid(), {std::move(tab)}, 0);
        EXPECT_TRUE(desk.show(pane, size));
        desk.tree()->activateWindow();
        QTest::qWait(300);
        return desk.body<app::TabBody>(pane.id);
    }
    // The window and whatever popover stands beside it, from the screen.
    void saveScreen(const QString& name, QRect extra = {}) {
        QTest::qWait(300);
        const QRect area = desk.tree()->frameGeometry().united(extra);
        ASSERT_TRUE(
            testsupport::saveArtifact(QGuiApplication::primaryScreen()
                                          ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                          .toImage(),
                                      "/" + name));
    }
};

// Clicks the first link of the prose whose text holds `anchorText`.
void clickText(app::ProseView* prose, const QString& anchorText) {
    const qsizetype at = prose->toPlainText().indexOf(anchorText);
    ASSERT_GE(at, 0) << anchorText.toStdString();
    QTextCursor cursor(prose->document());
    cursor.setPosition(static_cast<int>(at + 2));
    const QPoint point = prose->cursorRect(cursor).center();
    QCursor::setPos(prose->viewport()->mapToGlobal(point));
    QTest::mouseClick(prose->viewport(), Qt::LeftButton, {}, point);
}

TEST_F(ReferenceScreens, EastonMosesWithTheVersePreview) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/dictionaries.sqlite");
    auto* view = qobject_cast<app::DictionaryTabView*>(
        open(TabDescriptor::make(TabKind::dictionary, {}, QString("moses"))));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->headword, "Moses");
    std::optional<std::int64_t> clicked;
    view->setVersePresenter([&](std::int64_t id) {
        clicked = id;
        app::VersePopoverContent::present(id, desk.controller());
    });
    // The verse popover stands by the pointer in the active window; without a window manager the
    // window is not always active by the time of the click.
    if (QApplication::activeWindow() != desk.tree()) QApplication::setActiveWindow(desk.tree());
    clickText(view->body(), "Gen. 45:17");
    EXPECT_EQ(clicked, std::optional<std::int64_t>(1045017));
    // The preview window may be mapped a little after the click on a busy display.
    QWidget* popover = nullptr;
    testsupport::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != desk.tree() && w->isVisible() && w->inherits("platform::Popover")) popover = w;
        return popover != nullptr;
    });
    EXPECT_TRUE(popover) << "the verse preview is shown";
    saveScreen("dictionary-moses.png", popover ? popover->frameGeometry() : QRect());
}

TEST_F(ReferenceScreens, TreasuryOfDavidAtPsalm23) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/library.sqlite");
    auto* view = qobject_cast<app::LibraryTabView*>(open(TabDescriptor::make(
        TabKind::library, {}, std::nullopt, {{"work", "treasury-of-david"}, {"section", "100"}})));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->current());
    EXPECT_EQ(view->current()->title, "Psalm 23");
    EXPECT_EQ(view->workButton()->text(), "The Treasury of David");
    EXPECT_TRUE(view->showsSection());
    saveScreen("library-tab-psalm23.png");
}

TEST_F(ReferenceScreens, WorkbenchG25WithArticlesOccurrencesAndCoverage) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/strongs.sqlite");
    desk.controller().navigator().navigate(43, 3, 16, false);
    auto* view = qobject_cast<app::WorkbenchTabView*>(
        open(TabDescriptor::make(TabKind::workbench, {}, QString("G25"))));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->entry());
    EXPECT_FALSE(view->articleHeadings().isEmpty());
    EXPECT_EQ(view->occurrenceRowReferences().size(), 60);
    EXPECT_EQ(view->coverageBookButton()->text(), "John");
    saveScreen("word-workbench-g25.png");
}

}  // namespace
