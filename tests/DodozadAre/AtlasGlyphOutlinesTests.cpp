#include "DodozadAre/AtlasGlyphOutlines.h"
#include "DodozadAre/Fonts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace DodozadAre;

namespace {

class AtlasGlyphOutlinesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }

    static QList<QFont> fonts() {
        QFont spaced = Fonts::readingFont(false, 10, QFont::DemiBold);
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
        return {Fonts::readingFont(false, 11),
                Fonts::readingFont(true, 9.5),
                Fonts::readingFont(false, 12.5, QFont::Bold),
                Fonts::readingSmallCaps(10, QFont::DemiBold),
                spaced,
                Fonts::ui(8.5, QFont::DemiBold)};
    }
    // A label as the atlas draws it: the outline's thin land stroke under its ink.
    static QImage paint(const QPainterPath& path) {
        QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.strokePath(path, QPen(QColor("#f6f0e4"), 0.3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.fillPath(path, QColor("#2a241b"));
        return image;
    }
    static double maxDistance(const QPainterPath& a, const QPainterPath& b) {
        double largest = 0;
        for (int i = 0; i < std::min(a.elementCount(), b.elementCount()); ++i)
            largest = std::max({largest, std::abs(a.elementAt(i).x - b.elementAt(i).x),
                                std::abs(a.elementAt(i).y - b.elementAt(i).y)});
        return largest;
    }
    static int largestDifference(const QImage& a, const QImage& b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return largest;
    }
};

}  // namespace

// Point for point what addText makes, for kerned pairs, ligatures, letter spacing, a fallback face
// for letters the reading face lacks, right-to-left text, and baselines off the 64ths-of-a-pixel grid
// (each side of a 64th), as a label's picture places them.
TEST_F(AtlasGlyphOutlinesTest, TheOutlineIsTheOneAddTextMakes) {
    ASSERT_EQ(QFontInfo(Fonts::readingFont(false, 11)).family(), "EB Garamond");  // the bundled face
    AtlasGlyphOutlines outlines;
    const QStringList texts = {"Jerusalem",
                               "Beth-shemesh",
                               "AV To Wa ffi",
                               "Ai?",
                               "Hazor-hadattah",
                               "Kir-haraseth (Moab)",
                               QString::fromUtf8("Bethlehem ✠ Ἱεροσόλυμα"),
                               QString::fromUtf8("ירושלים"),
                               " "};
    const QList<QPointF> baselines = {{5.6, 15.6}, {5.609375, 15.59}, {5.617, 16.0}, {0.3, 9.99}, {7, 12}};
    for (const QFont& font : fonts())
        for (const QString& text : texts)
            for (const QPointF& at : baselines) {
                QPainterPath expected;
                expected.addText(at, font, text);
                const QPainterPath got = outlines.text(font, text, at);
                const auto where = [&] {
                    return text.toStdString() + " in " + font.toString().toStdString() + " at " +
                           std::to_string(at.x()) + "," + std::to_string(at.y());
                };
                // The path can differ in the last bit of a coordinate (a glyph's outline plus its
                // offset, against addText's sum of the same in another order), which may round a
                // pixel at an edge to the next level (or two, where the stroke and the fill both round).
                EXPECT_LE(
                    largestDifference(paint(got.translated(10, 20)), paint(expected.translated(10, 20))), 2)
                    << where();
                EXPECT_EQ(got.elementCount(), expected.elementCount() - (text.trimmed().isEmpty() ? 1 : 0))
                    << where();
                EXPECT_EQ(got.fillRule(), expected.fillRule()) << where();
                EXPECT_LT(maxDistance(got, expected), 1e-9) << where();
            }
    EXPECT_GT(outlines.size(), 50);
    // The second time comes from what is kept, and is the same.
    const QFont font = fonts().first();
    const QPainterPath first = outlines.text(font, "Capernaum", {3.2, 14.7});
    EXPECT_EQ(paint(outlines.text(font, "Capernaum", {3.2, 14.7})), paint(first));
    QPainterPath direct;
    direct.addText(QPointF(3.2, 14.7), font, "Capernaum");
    EXPECT_EQ(paint(first), paint(direct));
    EXPECT_TRUE(outlines.text(font, "", {1, 1}).isEmpty());
}
