// The reading view's popovers on the real databases in a real window (run under Xvfb): the
// cross-references of John 3:16 with a chip's preview beside its interlinear view, and the word
// study of "loved", kept under the build's artifacts folder to be looked at.
#include "app/panes/StandardTabBodies.h"
#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/InterlinearPresenter.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "app/popovers/WordStudyPresenter.h"
#include "app/scripture/ScriptureTabView.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

using RailRequest = DodozadAre::RailTextView::Request;

namespace {

// Shown and mapped by the display server: under load the window may come a little after show().
bool onScreen(const platform::Popover* popover) {
    return popover->isShown() && popover->windowHandle() && popover->windowHandle()->isExposed();
}

void saveScreen(const QString& name) {
    QTest::qWait(400);
    ASSERT_TRUE(testsupport::saveArtifact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name));
}

TEST(PopoverScreens, JohnThreeSixteen) {
    const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(kjv);
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/strongs.sqlite");
    testsupport::RealDesk desk;
    platform::Settings& settings = desk.settings();
    settings.setValue("readingFlow", "paged");
    {
        desk.open();
        auto& controller = desk.controller();
        const layout_model::Pane pane(
            QUuid::createUuid(),
            {layout_model::TabDescriptor::make(layout_model::TabKind::scripture, QStringLiteral("kjv"),
                                               QStringLiteral("43003016"), {})},
            0);
        controller.replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        app::PaneEnvironment env{&controller, &settings, app::standardTabBodies(), {}};
        app::LayoutTreeView tree(std::move(env));
        tree.setWindowTitle("Tovramere Study");
        tree.resize(1200, 820);
        tree.move(0, 0);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        tree.activateWindow();

        app::ScriptureTabView* tab = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            tab = qobject_cast<app::ScriptureTabView*>(tree.paneView(pane.id)->body());
            return tab && tab->chapterView() && tab->chapterView()->textView()->rectForVerse(16);
        }));
        DodozadAre::RailTextView* view = tab->chapterView()->textView();
        ASSERT_TRUE(view->offers(RailRequest::crossRefs) && view->offers(RailRequest::interlinear) &&
                    view->offers(RailRequest::wordStudy));
        const auto top = view->rectForVerse(16);
        ASSERT_TRUE(top);
        const QRectF verse(view->textContainerOrigin().x(), *top, 360, 22);

        // The interlinear view below the verse, the cross-references beside it, and one preview.
        tab->showInterlinear(view->verseRef(16), {verse.translated(0, 40), view});
        tab->showCrossReferences(view->verseRef(16), {verse.translated(560, -60), view});
        auto& crossRefs = app::CrossRefsPresenter::shared();
        auto& interlinear = app::InterlinearPresenter::shared();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return onScreen(crossRefs.popover()) && onScreen(interlinear.popover()); }));
        ASSERT_GE(crossRefs.content()->chips().size(), 10);
        app::RefChip* chip = crossRefs.content()->chips()[2];
        QCursor::setPos(chip->mapToGlobal(chip->rect().center()));
        // The hover only tints the chip in the picture: a display too busy to report it is no failure.
        testsupport::waitUntil([&] { return chip->underMouse(); }, 1000);
        chip->click();
        auto& preview = app::RefPreviewPresenter::shared();
        ASSERT_TRUE(testsupport::waitUntil([&] { return onScreen(preview.popover()); }));
        EXPECT_TRUE(onScreen(crossRefs.popover()));
        EXPECT_TRUE(onScreen(interlinear.popover()));
        saveScreen("popovers-john-3-16.png");
        app::RefPreviewPresenter::shared().popover()->hide();
        crossRefs.popover()->hide();
        app::InterlinearPresenter::shared().popover()->hide();

        tab->studyWord(view->verseRef(16), QStringLiteral("loved"), {verse.adjusted(60, 0, -200, 0), view});
        auto& wordStudy = app::WordStudyPresenter::shared();
        ASSERT_TRUE(testsupport::waitUntil([&] { return onScreen(wordStudy.popover()); }));
        EXPECT_FALSE(view->studyHighlightRanges().isEmpty());
        EXPECT_FALSE(wordStudy.content()->resolution().entries.isEmpty());
        saveScreen("word-study-loved.png");
        wordStudy.popover()->hide();
    }
}

}  // namespace
