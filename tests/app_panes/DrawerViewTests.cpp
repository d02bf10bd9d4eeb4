// The apparatus drawer's widgets on the fixture apparatus database: the sections John 3 shows, the
// sizes of the interface text scale at a fixed strip and section height, and no store at all.
#include "DodozadAre/Fonts.h"
#include "PanesFixture.h"
#include "app/scripture/DrawerView.h"
#include "app/tabs/ClampedLabel.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using app::ClampedLabel;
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
        for (QWidget* section : drawer->findChildren<QWidget*>("drawerSection")) {
            EXPECT_LE(section->height(), DrawerView::sectionHeight) << c.scale;
            // Never under the strip's own scroll bar or past the drawer's bottom edge.
            QWidget* viewport = drawer->findChild<QScrollArea*>("drawerScroll")->viewport();
            EXPECT_LE(section->mapTo(viewport, QPoint(0, section->height())).y(), viewport->height())
                << c.scale;
        }
    }
}

// Everything the drawer draws, label by label.
QStringList drawnTexts(const QWidget& drawer) {
    QStringList out;
    for (QLabel* label : drawer.findChildren<QLabel*>()) out << label->text();
    for (QToolButton* button : drawer.findChildren<QToolButton*>()) out << button->text();
    return out;
}

TEST_F(DrawerTest, RowsShowTheReadersWordsCutWithAnEllipsisAndEveryColumnInsideThePane) {
    // Real-data shapes: a profile key like "person:god_1324", a thread key like a slug, a thread
    // name too long for its column and the same archaic word glossed at three verses.
    testsupport::runSQL(resources.path() + "/apparatus.sqlite",
                        "INSERT INTO profiles VALUES ('person:god_1324', 'God', 'person', NULL, NULL);"
                        "INSERT INTO profile_refs VALUES ('person:god_1324', 43003016);"
                        "INSERT INTO topics VALUES (43003017, 'jesus-the-christ', "
                        "'Jesus, the Christ, the Son of the living God', 40, 'See also: Messiah');"
                        "INSERT INTO glosses VALUES (43003020, 'meat', 'food of any kind', 'archaic');"
                        "INSERT INTO glosses VALUES (43003021, 'meat', 'food of any kind', 'archaic');"
                        "INSERT INTO glosses VALUES (43003022, 'meat', 'food of any kind', 'archaic');");
    open(43, 3);
    const QStringList texts = drawnTexts(*drawer);
    for (const QString& shown : texts) {
        EXPECT_FALSE(shown.contains("person:")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("jesus-the-christ")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("new-birth")) << shown.toStdString();
    }
    EXPECT_TRUE(texts.contains("God"));
    EXPECT_EQ(texts.count("MEAT"), 1);

    // The long thread name is cut with an ellipsis inside its column, its whole text the tooltip.
    ClampedLabel* longName = nullptr;
    for (auto* label : drawer->findChildren<ClampedLabel*>())
        if (label->fullText().startsWith("JESUS, THE CHRIST")) longName = label;
    ASSERT_NE(longName, nullptr);
    EXPECT_TRUE(longName->text().endsWith(u'…')) << longName->text().toStdString();
    EXPECT_LE(longName->fontMetrics().horizontalAdvance(longName->text()), longName->width());
    EXPECT_EQ(longName->toolTip(), longName->fullText());

    // Narrow panes: the four columns give way rather than run past the pane's edge.
    for (const int width : {1000, 640}) {
        drawer->resize(width, DrawerView::stripHeight);
        panestest::flushDeletes();
        const auto sections = drawer->findChildren<QWidget*>("drawerSection");
        ASSERT_EQ(sections.size(), 4) << width;
        for (QWidget* section : sections) {
            const QRect inDrawer(section->mapTo(drawer.get(), QPoint(0, 0)), section->size());
            EXPECT_TRUE(drawer->rect().contains(inDrawer)) << width;
        }
    }
}

// Text that wraps in a row is given the height of the lines it shows: no line drawn past the row's top
// or bottom into its neighbour, and no heading wider than its column is cut.
TEST_F(DrawerTest, WrappedRowsAreAsTallAsTheirLinesAndHeadingsWhole) {
    testsupport::runSQL(
        resources.path() + "/apparatus.sqlite",
        "INSERT INTO profiles VALUES ('person:god_1324', 'God', 'person', "
        "'(A.S. and Dutch God; Dan. Gud; Ger. Gott), the name of the Divine Being. It is the rendering "
        "of the Hebrew El, from a word meaning to be strong.', NULL);"
        "INSERT INTO profile_refs VALUES ('person:god_1324', 43003016);"
        "INSERT INTO glosses VALUES (43003019, 'the light from', 'Heb. between the light and between the "
        "darkness', 'archaic');"
        "INSERT INTO glosses VALUES (43003020, 'meat', 'food of any kind', 'archaic');");
    open(43, 3);
    for (const int width : {1000, 640}) {
        SCOPED_TRACE(width);
        drawer->resize(width, DrawerView::stripHeight);
        panestest::flushDeletes();
        QCoreApplication::processEvents();
        for (ClampedLabel* label : drawer->findChildren<ClampedLabel*>()) {
            if (!label->isVisible()) continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        for (const char* rowName : {"drawerProfileRow", "drawerGlossRow"}) {
            const auto rows = drawer->findChildren<QWidget*>(rowName);
            ASSERT_FALSE(rows.isEmpty()) << rowName;
            for (QWidget* row : rows)
                for (ClampedLabel* label : row->findChildren<ClampedLabel*>())
                    EXPECT_LE(label->geometry().bottom(), row->height() - 1) << label->text().toStdString();
        }
        for (QLabel* title : drawer->findChildren<QLabel*>("drawerSectionTitle"))
            if (title->text() == "PEOPLE & PLACES") {
                EXPECT_GE(title->width(), title->sizeHint().width());
            }
    }
}

// A voyage chapter: more people than fit a column, and its places. The places are in sight beside the
// people (not below them, out of view), every name is whole or cut with "…" inside its button, and
// in narrow panes no section runs under the strip's scroll bar or past the drawer's bottom edge.
TEST_F(DrawerTest, PeopleAndPlacesStandSideBySideNamesCutWithAnEllipsis) {
    QString sql;
    const QStringList people{
        "Paul",     "Julius",  "Aristarchus", "Luke",   "John the Baptist of the wilderness",
        "Augustus", "Publius", "Castor",      "Pollux", "Caesar"};
    for (int i = 0; i < people.size(); ++i)
        sql += QString(
                   "INSERT INTO people VALUES (%1, '%2', NULL, 'male', NULL, NULL, NULL, NULL);"
                   "INSERT INTO people_verses VALUES (%1, %3);")
                   .arg(100 + i)
                   .arg(people[i])
                   .arg(44027001 + i);
    const QStringList places{"Adramyttium", "Sidon", "Cilicia", "Myra", "Fair Havens near the city of Lasea"};
    for (int i = 0; i < places.size(); ++i)
        sql += QString(
                   "INSERT INTO places VALUES (%1, '%2', 35.0, 25.0);"
                   "INSERT INTO place_verses VALUES (%1, %3);")
                   .arg(100 + i)
                   .arg(places[i])
                   .arg(44027002 + i);
    sql +=
        "INSERT INTO profiles VALUES ('person:paul', 'Paul', 'person', NULL, 'Apostle to the Gentiles, "
        "formerly Saul of Tarsus, a Pharisee who persecuted the church and then preached Christ in Asia, "
        "Macedonia and Achaia, and was carried as a prisoner to Rome.');"
        "INSERT INTO profile_refs VALUES ('person:paul', 44027001);"
        "INSERT INTO topics VALUES (44027020, 'despondency', 'Despondency', 12, 'See also: Hope');"
        "INSERT INTO glosses VALUES (44027012, 'haven', 'a harbour', 'archaic');";
    testsupport::runSQL(resources.path() + "/apparatus.sqlite", sql);
    open(44, 27);
    ASSERT_EQ(titles().last(), "PEOPLE & PLACES");

    for (const int width : {1200, 640, 420}) {
        SCOPED_TRACE(width);
        drawer->resize(width, DrawerView::stripHeight);
        panestest::flushDeletes();
        QCoreApplication::processEvents();
        const auto placeButtons = drawer->findChildren<QToolButton*>("drawerPlace");
        ASSERT_EQ(placeButtons.size(), places.size());
        const auto personButtons = drawer->findChildren<QToolButton*>("drawerPerson");
        ASSERT_EQ(personButtons.size(), 8);  // the first eight by name
        // The first place is in sight in its column without scrolling, beside the people.
        QWidget* firstPlace = placeButtons.first();
        auto* placeColumn =
            qobject_cast<QScrollArea*>(firstPlace->parentWidget()->parentWidget()->parentWidget());
        ASSERT_NE(placeColumn, nullptr);
        const QPoint inColumn = firstPlace->mapTo(placeColumn->viewport(), QPoint(0, 0));
        EXPECT_GE(inColumn.y(), 0);
        EXPECT_LE(inColumn.y() + firstPlace->height(), placeColumn->viewport()->height());
        EXPECT_GT(firstPlace->mapTo(drawer.get(), QPoint(0, 0)).x(),
                  personButtons.first()->mapTo(drawer.get(), QPoint(0, 0)).x());

        for (QToolButton* button : personButtons + placeButtons) {
            const QString text = button->text();
            EXPECT_TRUE(people.contains(text) || places.contains(text) || text.endsWith(u'\u2026'))
                << text.toStdString();
            // The shown name fits the button: the icon, the name and the margins, nothing clipped.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + button->iconSize().width(),
                      button->width())
                << text.toStdString();
            QWidget* column = button->parentWidget()->parentWidget();  // the column's viewport
            EXPECT_LE(button->mapTo(column, QPoint(button->width(), 0)).x(), column->width())
                << text.toStdString();
        }
        QWidget* viewport = drawer->findChild<QScrollArea*>("drawerScroll")->viewport();
        const auto sections = drawer->findChildren<QWidget*>("drawerSection");
        for (QWidget* section : sections)
            EXPECT_LE(section->mapTo(viewport, QPoint(0, section->height())).y(), viewport->height());
        // Where the pane has room beside the sections, the columns take what their names ask for,
        // their scroll bars beside them: no name is cut short of its button's widest.
        const bool room = std::all_of(sections.cbegin(), sections.cend(), [](QWidget* section) {
            return section->width() >= section->sizeHint().width();
        });
        if (room) {
            for (QToolButton* button : personButtons + placeButtons)
                EXPECT_GE(button->width(), std::min(button->sizeHint().width(), button->maximumWidth()))
                    << button->text().toStdString() << " cut though the pane has room";
        }
        // The profile that does not fit its column scrolls there, and shows it.
        for (QScrollArea* column : drawer->findChildren<QScrollArea*>("drawerColumn")) {
            if (column->widget()->sizeHint().height() > column->viewport()->height() + 2) {
                EXPECT_TRUE(column->verticalScrollBar()->isVisible());
            }
        }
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
