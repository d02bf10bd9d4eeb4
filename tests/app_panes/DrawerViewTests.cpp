// The apparatus drawer's widgets on the fixture apparatus database: the sections John 3 shows, the
// sizes of the interface text scale at a fixed strip and section height, and no store at all.
#include "DodozadAre/Fonts.h"
#include "PanesFixture.h"
#include "app/panes/DrawerView.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using app::DrawerView;

namespace {

struct DrawerTest : panestest::PanesTest {
    std::unique_ptr<DrawerView> drawer;
    void TearDown() override {
        drawer.reset();
        panestest::PanesTest::TearDown();
    }
    DrawerView& open(std::int64_t book, std::int64_t chapter) {
        using namespace panestest;
        if (!controller) show(LayoutNode(pane({tab(TabKind::search)})));
        drawer = std::make_unique<DrawerView>(*controller, settings(), book, chapter);
        drawer->resize(1000, DrawerView::stripHeight);
        drawer->show();
        panestest::flushDeletes();
        return *drawer;
    }
    QStringList titles() const {
        QStringList out;
        for (QLabel* title : drawer->findChildren<QLabel*>("drawerSectionTitle")) out.append(title->text());
        return out;
    }
};

TEST_F(DrawerTest, SectionsAndScaledSizesAtFixedHeights) {
    open(43, 3);
    EXPECT_EQ(titles(), QStringList({"PROFILES", "TOPICAL THREADS", "PEOPLE & PLACES"}));
    EXPECT_EQ(drawer->accessibleName(), "Beneath the text: apparatus for this chapter");

    const struct {
        const char* scale;
        double title, row;
    } cases[] = {{"standard", 10, 10.5}, {"large", 12.5, 13.125}, {"extraLarge", 14, 14.7}};
    for (const auto& c : cases) {
        settings().setValue("uiTextScale", c.scale);
        panestest::flushDeletes();
        const auto sectionTitles = drawer->findChildren<QLabel*>("drawerSectionTitle");
        ASSERT_FALSE(sectionTitles.isEmpty()) << c.scale;
        for (QLabel* title : sectionTitles)
            EXPECT_DOUBLE_EQ(title->font().pointSizeF(), DodozadAre::Fonts::qtPointSize(c.title)) << c.scale;
        const auto links = drawer->findChildren<QToolButton*>();
        ASSERT_FALSE(links.isEmpty()) << c.scale;
        for (QToolButton* link : links)
            EXPECT_DOUBLE_EQ(link->font().pointSizeF(), DodozadAre::Fonts::qtPointSize(c.row)) << c.scale;
        // Larger text scrolls inside the same heights.
        EXPECT_EQ(drawer->height(), DrawerView::stripHeight) << c.scale;
        for (QWidget* section : drawer->findChildren<QWidget*>("drawerSection"))
            EXPECT_EQ(section->height(), DrawerView::sectionHeight) << c.scale;
    }
}

TEST_F(DrawerTest, AnEmptyChapterShowsTheEmptyStripAndNoStoreNothing) {
    open(66, 22);  // nothing of the fixture's apparatus
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(drawer->height(), DrawerView::stripHeight);
    EXPECT_FALSE(drawer->findChild<QScrollArea*>("drawerScroll")->isHidden());

    drawer.reset();
    tree.reset();
    controller.reset();
    QFile::remove(resources.path() + "/apparatus.sqlite");
    stores = std::make_unique<desk::StoreRegistry>(false);
    open(43, 3);
    EXPECT_FALSE(drawer->content().hasStore);
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(drawer->findChild<QScrollArea*>("drawerScroll")->isHidden());
}

}  // namespace
