// The dictionary tab offscreen on the real dictionary database.
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/reference/DictionaryTabView.h"
#include "app/panes/reference/ProseView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

namespace {

using layout_model::TabDescriptor;
using layout_model::TabKind;

struct RealDictionary : ::testing::Test {
    testsupport::TempHome home;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    std::unique_ptr<app::LayoutTreeView> tree;
    layout_model::Pane pane;

    void SetUp() override {
        const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(kjv);
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/dictionaries.sqlite");
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        platform::Settings::resetStandard(home.settingsFile());
        reader = std::make_unique<desk::ReaderModel>(kjv, testsupport::resourcesDir() + "/Chapters",
                                                     platform::Settings::standard(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    }
    void TearDown() override {
        tree.reset();
        controller.reset();
        platform::Resources::setFolderOverride({});
    }
    app::DictionaryTabView* open(std::optional<QString> position) {
        pane = layout_model::Pane(QUuid::createUuid(),
                                  {TabDescriptor::make(TabKind::dictionary, {}, position)}, 0);
        controller->replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        tree = std::make_unique<app::LayoutTreeView>(app::PaneEnvironment{
            controller.get(), &platform::Settings::standard(), app::PaneEnvironment::standardBodies(), {}});
        tree->resize(1100, 700);
        tree->show();
        QCoreApplication::processEvents();
        return qobject_cast<app::DictionaryTabView*>(tree->paneView(pane.id)->body());
    }
};

TEST_F(RealDictionary, BrowsesEastonInHeadwordOrderAtMost200) {
    app::DictionaryTabView* view = open(std::nullopt);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->source(), "easton");
    ASSERT_NE(view->picker(), nullptr);
    const auto check = [&](const QString& prefix) {
        EXPECT_LE(view->entries().size(), 200);
        EXPECT_EQ(view->list()->count(), view->entries().size());
        for (qsizetype i = 0; i < view->entries().size(); ++i) {
            EXPECT_EQ(view->entries()[i].source, "easton");
            EXPECT_TRUE(view->entries()[i].headword.startsWith(prefix, Qt::CaseInsensitive))
                << view->entries()[i].headword.toStdString();
            if (i > 0) {
                EXPECT_LE(view->entries()[i - 1].headword.compare(view->entries()[i].headword), 0)
                    << view->entries()[i].headword.toStdString();
            }
        }
    };
    EXPECT_EQ(view->entries().size(), 200);
    QTest::keyClicks(view->field(), "ab");
    EXPECT_GT(view->entries().size(), 20);
    check("ab");
    view->field()->clear();
    EXPECT_EQ(view->entries().size(), 200);
    check("");
}

TEST_F(RealDictionary, MosesOpensWithLinkedReferences) {
    app::DictionaryTabView* view = open(QString("moses"));
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->source, "easton");
    EXPECT_EQ(view->field()->text(), "Moses");
    EXPECT_EQ(view->entries().first().headword, "Moses");
    EXPECT_TRUE(view->body()->toHtml().contains("verse://")) << "Easton's Moses cites Scripture";
}

}  // namespace
