// The commentary hub and a topic chain opened from John 3 in the reading view, on the real
// databases in a real window (run under Xvfb); the screen is kept under the artifacts folder.
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "app/scripture/ScriptureTabView.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

using RailRequest = DodozadAre::RailTextView::Request;

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

// Opens a paged scripture pane at John 3 and raises two popovers from it, one through the gestures
// of the text view and one by clicking a tag in the margin. SetUp needs all three databases and a
// shown window before a test asks text() for the view. The popovers belong to shared presenters,
// so the tests read their content from there, and TearDown closes them.
struct PopoverScreens : ::testing::Test {
    testsupport::RealDesk desk;
    layout_model::Pane pane;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("kjv_core.sqlite"));
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("commentary.sqlite"));
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::RealDesk::resource("apparatus.sqlite"));
        desk.settings().setValue("readingFlow", "paged");
        desk.open();
        pane =
            layout_model::Pane(QUuid::createUuid(),
                               {TabDescriptor::make(TabKind::scripture, {}, QStringLiteral("43003001"), {})});
        ASSERT_TRUE(desk.show(pane, {1100, 780}));
        desk.tree()->activateWindow();
        QTest::qWait(400);
    }
    // The presenters are shared between tests, so a popover left open would still be there for the
    // next one. This runs after a failed assertion too.
    void TearDown() override {
        for (platform::Popover* p : {app::CommentaryPopoverPresenter::shared().popover(),
                                     app::TopicPopoverPresenter::shared().popover()})
            p->close();
    }
    // Null when the pane's body is not a scripture tab or has no chapter view yet, which the tests
    // assert on first.
    DodozadAre::RailTextView* text() {
        auto* tab = qobject_cast<app::ScriptureTabView*>(desk.tree()->paneView(pane.id)->body());
        return tab && tab->chapterView() ? tab->chapterView()->textView() : nullptr;
    }
    // The screen over the window and the popover, as the reader sees them.
    void save(const QString& name) {
        QTest::qWait(300);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // A fatal assertion here ends only this helper; the calling test is marked failed but
        // carries on.
        ASSERT_TRUE(
            testsupport::saveArtifact(screen.copy(QRect(0, 0, 1440, 800).intersected(screen.rect())), name));
    }
};

TEST_F(PopoverScreens, CommentaryHubOnJohnThreeSixteen) {
    DodozadAre::RailTextView* view = text();
    ASSERT_TRUE(view && view->offers(RailRequest::commentaryHub) && view->offers(RailRequest::versePeek));
    // The scroll comes before the rectangle is asked for, so that the anchor matches where verse
    // 16 now stands.
    view->scrollToVerse(14);
    QTest::qWait(200);
    const auto top = view->rectForVerse(16);
    ASSERT_TRUE(top);
    // The verse's top is given in the view's coordinates and the anchor in the viewport's, hence
    // the mapping. The popover gets a 20 by 20 square at the left edge of the text.
    const QPoint origin =
        view->viewport()->mapFrom(view, QPoint(int(view->textContainerInset().x()), int(*top)));
    view->gestures()->showCommentaries(view->verseRef(16), {QRectF(origin, QSizeF(20, 20)), view});
    auto* content = app::CommentaryPopoverPresenter::shared().content();
    ASSERT_TRUE(content);
    EXPECT_GE(content->shownSections().size(), 2);
    EXPECT_TRUE(app::CommentaryPopoverPresenter::shared().popover()->isShown());
    save("popover-commentary-hub.png");
}

TEST_F(PopoverScreens, TopicChainFromAMarginTag) {
    DodozadAre::RailTextView* view = text();
    ASSERT_TRUE(view);
    QTest::qWait(300);
    QAbstractButton* tag = nullptr;
    // Takes the first visible button whose tooltip does not begin with "Topics"; later matches are
    // passed over because tag is already set.
    for (QWidget* w : view->marginLabelViews())
        if (auto* b = qobject_cast<QAbstractButton*>(w);
            b && b->isVisible() && !b->toolTip().startsWith("Topics"))
            if (!tag) tag = b;
    ASSERT_TRUE(tag) << "no single-topic tag in John 3";
    tag->click();
    auto* chain = app::TopicPopoverPresenter::shared().content();
    ASSERT_TRUE(chain);
    EXPECT_TRUE(app::TopicPopoverPresenter::shared().popover()->isShown());
    save("popover-topic-chain.png");
}

}  // namespace
