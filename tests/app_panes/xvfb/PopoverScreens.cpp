// The commentary hub and a topic chain opened from John 3 in the reading view, on the real
// databases in a real window (run under Xvfb); the screen is kept under the artifacts folder.
#include "DodozadAre/Fonts.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/ScriptureTabView.h"
#include "app/popovers/CommentaryPopoverPresenter.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

struct PopoverScreens : ::testing::Test {
    testsupport::TempHome home;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    std::unique_ptr<app::LayoutTreeView> tree;
    layout_model::Pane pane;

    void SetUp() override {
        const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(kjv);
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
        DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        platform::Settings::resetStandard(home.settingsFile());
        platform::Settings& settings = platform::Settings::standard();
        settings.setValue("readingFlow", "paged");
        reader = std::make_unique<desk::ReaderModel>(kjv, testsupport::resourcesDir() + "/Chapters", settings,
                                                     false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
        pane =
            layout_model::Pane(QUuid::createUuid(),
                               {TabDescriptor::make(TabKind::scripture, {}, QStringLiteral("43003001"), {})});
        controller->replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        app::PaneEnvironment env{controller.get(), &settings, app::PaneEnvironment::standardBodies(), {}};
        tree = std::make_unique<app::LayoutTreeView>(std::move(env));
        tree->setWindowTitle("Tovramere Study");
        tree->move(0, 0);
        tree->resize(1100, 780);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        tree->activateWindow();
        QTest::qWait(400);
    }
    void TearDown() override {
        for (platform::Popover* p : {app::CommentaryPopoverPresenter::shared().popover(),
                                     app::TopicPopoverPresenter::shared().popover()})
            p->close();
        tree.reset();
        controller.reset();
        platform::Resources::setFolderOverride({});
    }
    DodozadAre::RailTextView* text() {
        auto* tab = qobject_cast<app::ScriptureTabView*>(tree->paneView(pane.id)->body());
        return tab && tab->chapterView() ? tab->chapterView()->textView() : nullptr;
    }
    // The screen over the window and the popover, as the reader sees them.
    void save(const QString& name) {
        QTest::qWait(300);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(
            testsupport::saveArtifact(screen.copy(QRect(0, 0, 1440, 800).intersected(screen.rect())), name));
    }
};

TEST_F(PopoverScreens, CommentaryHubOnJohnThreeSixteen) {
    DodozadAre::RailTextView* view = text();
    ASSERT_TRUE(view && view->onCommentaryHub && view->onVersePeek);
    view->scrollToVerse(14);
    QTest::qWait(200);
    const auto top = view->rectForVerse(16);
    ASSERT_TRUE(top);
    const QPoint origin =
        view->viewport()->mapFrom(view, QPoint(int(view->textContainerInset().x()), int(*top)));
    view->onCommentaryHub(16, QRectF(origin, QSizeF(20, 20)), view);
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
