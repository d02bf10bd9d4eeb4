/*
 * Checks a research row from the outside: the fonts, colours and height it derives from its spec,
 * the pixels of its first passage line, and its answer to pointer and click. The spec helper
 * supplies the common fields and a counting open action, so a test varies little more than title,
 * passage and scale. A row is resized to its heightForWidth before it is painted or clicked, since
 * the passage wraps by width. The last test adds a desk, which a cite spec points to.
 */
#include "app/research/ResearchRow.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/CiteMenu.h"
#include "desk/DeskFixture.h"

#include <QEnterEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using app::ResearchRow;
using desk::ResearchRowSpec;

namespace {

// The counter is held by pointer, so it must outlive the row; with none given, opening does
// nothing.
ResearchRowSpec spec(std::optional<QString> title, std::optional<QString> passage, int* opened = nullptr) {
    return {QStringLiteral("Matthew Henry on John 3:16"),
            std::move(title),
            std::move(passage),
            14,
            {QStringLiteral("love")},
            [opened] {
                if (opened) ++*opened;
            },
            std::nullopt};
}

TEST(ResearchRow, SizesFollowTheInterfaceScaleAndTitle) {
    // The caption is 10.5 points times the scale: 10.5 * 1.25 = 13.125. The passage starts from
    // the spec's size of 14 and takes no interface scale: 14 * 0.8 = 11.2 under a title, 14 * 0.92
    // = 12.88 without one.
    ResearchRow titled(spec(QStringLiteral("Of Prayer"), QStringLiteral("God so loved the world")), 1.25);
    EXPECT_DOUBLE_EQ(titled.captionFont().pointSizeF(), 13.125);
    EXPECT_DOUBLE_EQ(titled.titleFont().pointSizeF(), 14.875);
    EXPECT_EQ(titled.passageFont(), DodozadAre::Fonts::reading(false, 14 * 0.8));
    EXPECT_EQ(titled.passageColor(), titled.palette().color(QPalette::PlaceholderText));

    ResearchRow untitled(spec(std::nullopt, QStringLiteral("God so loved the world")), 1.25);
    EXPECT_EQ(untitled.passageFont(), DodozadAre::Fonts::reading(false, 14 * 0.92));
    EXPECT_EQ(untitled.passageColor(), untitled.palette().color(QPalette::WindowText));

    // An empty passage and an absent one must lay out alike, or a blank line's height would be
    // left in the row.
    ResearchRow empty(spec(std::nullopt, QString()), 1.0);
    ResearchRow none(spec(std::nullopt, std::nullopt), 1.0);
    EXPECT_FALSE(empty.showsPassage());
    EXPECT_EQ(empty.heightForWidth(300), none.heightForWidth(300));
    EXPECT_LT(none.heightForWidth(300), untitled.heightForWidth(300));
}

TEST(ResearchRow, PassageStopsAtThreeLines) {
    const QString longText = QStringLiteral("For God so loved the world ").repeated(40);
    ResearchRow three(spec(std::nullopt, longText), 1.0);
    ResearchRow one(spec(std::nullopt, QStringLiteral("love")), 1.0);
    // Two lines more than the short row are expected, so four leave slack for spacing; 1,080
    // characters without a limit would need far more at this width.
    EXPECT_LT(three.heightForWidth(300),
              one.heightForWidth(300) + 4 * QFontMetrics(three.passageFont()).height());
    three.resize(300, three.heightForWidth(300));
    three.grab();  // paints the elided third line without fault
}

TEST(ResearchRow, TheThirdLineNeverLandsOnTheFirst) {
    // Two passages alike for their first two lines and different after: the first line's band must
    // paint the same in both (the third line once drew over the first).
    const QString start = QStringLiteral("For God so loved the world ").repeated(6);
    // An unbroken word of 200 characters against 200 characters full of spaces: after the shared
    // 162 the two tails wrap and elide differently.
    ResearchRow a(spec(std::nullopt, start + QStringLiteral("W").repeated(200)), 1.0);
    ResearchRow b(spec(std::nullopt, start + QStringLiteral("i ").repeated(100)), 1.0);
    for (ResearchRow* row : {&a, &b}) row->resize(300, row->heightForWidth(300));
    // With no title the passage starts three pixels below the caption, so this sum has to follow
    // the row's own layout.
    const int top = a.contentRect().top() + QFontMetrics(a.captionFont()).height() + 3;
    const QRect firstLine(0, top, 300, QFontMetrics(a.passageFont()).height());
    EXPECT_EQ(a.grab(firstLine).toImage(), b.grab(firstLine).toImage());
}

TEST(ResearchRow, HoverRaisesTheCiteButtonAndClicksBesideGlyphsOpen) {
    int opened = 0;
    auto* cite = new QPushButton(QStringLiteral("Cite"));
    ResearchRow row(spec(std::nullopt, QStringLiteral("love"), &opened), 1.0, cite);
    row.resize(400, row.heightForWidth(400));
    row.show();
    EXPECT_DOUBLE_EQ(row.citeOpacity(), 0.4);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovering());
    EXPECT_DOUBLE_EQ(row.citeOpacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_DOUBLE_EQ(row.citeOpacity(), 0.4);

    // Far right of the text column, past the end of the short caption and passage.
    const QRect content = row.contentRect();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(content.right() - 2, content.bottom() - 1));
    EXPECT_EQ(opened, 1);
    // A click on the button must stay with it: passed on to the row, it would bring the count to
    // 2.
    QTest::mouseClick(cite, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

}  // namespace

namespace {

using CitedRowTest = desktest::DeskTest;

TEST_F(CitedRowTest, ACiteSpecGivesTheRowACompactCiteMenuHeadedByItsCaption) {
    auto desk = make(true);
    int blocks = 0;
    ResearchRowSpec cited = spec(std::nullopt, QStringLiteral("love"));
    // Counts how often the quotation is built. Making the menu, listing its titles and hovering
    // must not build it, so the count is still 0 at the end.
    cited.cite = desk::CiteSpec{desk.get(), QStringLiteral("love"), [&] {
                                    ++blocks;
                                    return QStringLiteral("> quote");
                                }};
    ResearchRow row(cited, 1.25);
    auto* menu = row.findChild<app::CiteMenu*>(QStringLiteral("citeMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_DOUBLE_EQ(menu->font().pointSizeF(), 10.5 * 1.25);
    // No vault in this desk: the menu says so and offers to choose one (the items of a question
    // with a vault are the cite menu's own tests).
    EXPECT_EQ(menu->itemTitles(),
              QStringList({QStringLiteral("No notes vault is chosen"), QStringLiteral("Choose Vault…")}));
    EXPECT_DOUBLE_EQ(row.citeOpacity(), 0.4);
    row.setHovering(true);
    EXPECT_DOUBLE_EQ(row.citeOpacity(), 1.0);
    row.setHovering(false);
    EXPECT_DOUBLE_EQ(row.citeOpacity(), 0.4);
    EXPECT_EQ(blocks, 0);
}

}  // namespace
