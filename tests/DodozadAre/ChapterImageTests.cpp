// Renders whole chapters from the built text into PNG files under the build's artifacts folder, to
// be looked at, and checks what can be checked of them without eyes.
#include "DodozadAre/ChapterBuilder.h"
#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "corpus/KJVStore.h"
#include "dialogue_format/ChapterJSON.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <cmath>

using namespace DodozadAre;
namespace Attr = DodozadAre::ChapterTextAttributes;

namespace {

constexpr double kBodySize = 14;
constexpr int kMargin = 48;

// The text at the line measure, on paper, with each dialogue paragraph's rail drawn as a bar in
// the space its rail indent leaves.
QImage render(QTextDocument& document, Appearance appearance) {
    document.setTextWidth(Tokens::measure(kBodySize));
    const QSizeF size = document.size();
    QImage image(int(std::ceil(size.width())) + 2 * kMargin, int(std::ceil(size.height())) + 2 * kMargin,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Tokens::paper().resolve(appearance));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kMargin, kMargin);
    document.documentLayout();  // lays the text out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const auto color = Attr::blockRailColor(block);
        if (!color) continue;
        // The lines themselves, without the paragraph's spacing.
        const QRectF rect = block.layout()->boundingRect().translated(block.layout()->position());
        painter.fillRect(QRectF(2, rect.top(), 3, rect.height()), color->resolve(appearance));
    }
    document.drawContents(&painter);
    painter.end();
    return image;
}

int reddishPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() - c.green() > 80 && c.red() - c.blue() > 80) ++count;
        }
    return count;
}

class ChapterImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;

    void save(const QImage& image, const QString& name) {
        const QString path = testsupport::artifactsDir() + "/" + name;
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        std::cout << "rendered " << path.toStdString() << '\n';
    }
};

}  // namespace

TEST_F(ChapterImages, John3Traditional) {
    // The real scripture database when it has been built, else the fixture's few verses.
    QString path = testsupport::resourcesDir() + "/kjv_core.sqlite";
    if (!QFile::exists(path)) {
        path = home.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(path, "kjv_core.sql");
    }
    const corpus::KJVStore store(path);
    dialogue_format::Chapter chapter;
    chapter.book = "John";
    chapter.chapter = 3;
    chapter.display = {"John", "III", "", "JOHN 3"};
    for (const corpus::Verse& verse : store.chapter(43, 3)) {
        dialogue_format::Block block;
        block.v = verse.verse;
        block.kind = dialogue_format::BlockKind::narr;
        block.text = verse.text;
        chapter.blocks.append(block);
    }
    ASSERT_FALSE(chapter.blocks.isEmpty());

    ChapterApparatus apparatus;
    apparatus.redSpansByVerse = store.redLetterSpans(43, 3);
    apparatus.glossesByVerse[16] = {{"begotten", "born, brought forth", "", ""}};
    const auto document =
        ChapterBuilder(chapter, kBodySize, apparatus, QString("John 2"), QString("John 4"), Appearance::light)
            .build();
    const QImage image = render(*document, Appearance::light);
    save(image, "John3-traditional.png");
    EXPECT_GT(image.height(), 300);
    EXPECT_GT(reddishPixels(image), 200);  // the words of Christ
    EXPECT_EQ(Attr::glossAt(*document, int(document->toPlainText().indexOf("begotten")))->word, "begotten");
}

TEST_F(ChapterImages, John4Dialogue) {
    const QString path = testsupport::resourcesDir() + "/Chapters/john_4.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const dialogue_format::Chapter chapter = dialogue_format::ChapterJSON::decode(file.readAll());

    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const auto document =
            ChapterBuilder(chapter, kBodySize, std::nullopt, QString("John 3"), QString("John 5"), appearance)
                .build();
        const QImage image = render(*document, appearance);
        save(image, appearance == Appearance::light ? "John4-dialogue.png" : "John4-dialogue-dark.png");
        EXPECT_GT(reddishPixels(image), 200);  // Christ's speech in red letters, and his rail

        int turns = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (auto turn = Attr::blockTurn(block)) turns = std::max<int>(turns, int(*turn) + 1);
        EXPECT_GT(turns, 10);
        // Every verse can be found in the text; verses inside a merged prose paragraph have no anchor
        // of their own (the paragraph counts as its first verse).
        QSet<std::int64_t> verses;
        for (int position = 0; position < document->characterCount(); ++position)
            if (auto verse = Attr::verseAt(*document, position)) verses.insert(*verse);
        EXPECT_EQ(verses.size(), 54);
        EXPECT_TRUE(Attr::anchorBlock(*document, 4).isValid());
        EXPECT_FALSE(Attr::anchorBlock(*document, 5).isValid());
    }
}
