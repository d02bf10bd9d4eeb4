// Verse numbers as the reader sees them: drawn as one number (no gap inside "10"), and present for
// every verse of every shipped typeset chapter in both reading styles.
#include "ChapterSamples.h"
#include "DodozadAre/ChapterBuilder.h"
#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "corpus/KJVStore.h"
#include "dialogue_format/ChapterJSON.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

using namespace DodozadAre;
using namespace samples;
namespace Attr = DodozadAre::ChapterTextAttributes;

namespace {

// Large enough that a point of spacing is a few pixels.
constexpr double kBodySize = 30;

// Sums the differences of the three channels, so a faint antialiased edge still counts as paper.
// On paper of 250, 250, 250 a pixel of 220, 220, 220 differs by exactly 90 and is not ink; 219,
// 219, 219 differs by 93 and is.
bool isInk(const QColor& pixel, const QColor& paper) {
    return std::abs(pixel.red() - paper.red()) + std::abs(pixel.green() - paper.green()) +
               std::abs(pixel.blue() - paper.blue()) >
           90;
}

// The widest run of inkless columns between the first and the last inked column of `area`.
int widestInnerGap(const QImage& image, const QRect& area, const QColor& paper) {
    QList<bool> inked;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool any = false;
        for (int y = area.top(); y <= area.bottom() && !any; ++y) any = isInk(image.pixelColor(x, y), paper);
        inked.append(any);
    }
    // Starting and ending at inked columns keeps the blank margins out of the result. Without ink
    // both searches give -1 and so does the function, which sets an empty picture apart from
    // digits that touch (0).
    const qsizetype first = inked.indexOf(true), last = inked.lastIndexOf(true);
    if (first < 0) return -1;
    int widest = 0, run = 0;
    for (qsizetype i = first; i <= last; ++i) {
        // An inked column resets the count and a blank one extends it: for ink, blank, blank, ink,
        // blank, ink the runs are 0, 1, 2, 0, 1, 0 and the answer is 2.
        run = inked[i] ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

// The number drawn on its own in the same face with no spacing at all: the gap its digits have.
int naturalGap(const QString& digits, QFont font, const QColor& paper, const QColor& ink) {
    // The font is a copy, so dropping its spacing leaves the caller's font alone.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QFontMetricsF metrics(font);
    QImage image(int(metrics.horizontalAdvance(digits)) + 20, int(metrics.height()) + 10,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(10, 5 + metrics.ascent()), digits);
    painter.end();
    return widestInnerGap(image, image.rect(), paper);
}

struct NumberCase {
    const char* name;
    const char* book;
    dialogue_format::Block block;
};

dialogue_format::Block labelled(dialogue_format::Block b) {
    b.voice = "bride";
    return b;
}

class VerseNumberImage : public ::testing::TestWithParam<NumberCase> {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;
};

}  // namespace

TEST_P(VerseNumberImage, TwoDigitsAreDrawnAsOneNumber) {
    const NumberCase& c = GetParam();
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const auto document =
            ChapterBuilder(chapter({c.block}, c.book), kBodySize, std::nullopt, {}, {}, appearance).build();
        document->setTextWidth(900);
        const QString digits = QString::number(c.block.v);
        // The paragraph that carries the number, and where its digits lie on the first line.
        QTextBlock numbered;
        // Offset of the digits within their block, -1 until found. The digits alone prove nothing,
        // as verse text could hold them too; a match is taken only if its first character carries
        // the verseNumberTap property.
        int at = -1;
        for (QTextBlock b = document->begin(); b.isValid() && at < 0; b = b.next()) {
            const int i = int(b.text().indexOf(digits));
            if (i < 0) continue;
            QTextCursor cursor(b);
            // A cursor reports the format of the character before it, so it is placed one past the
            // first digit. At the digit itself it would report what stands ahead of the number.
            cursor.setPosition(b.position() + i + 1);
            if (cursor.charFormat().hasProperty(Attr::verseNumberTap)) numbered = b, at = i;
        }
        ASSERT_GE(at, 0) << "no verse number " << digits.toStdString();
        document->documentLayout();
        const QTextLayout* layout = numbered.layout();
        const QTextLine line = layout->lineForTextPosition(at);
        const QPointF origin = layout->position();
        // Line coordinates are relative to the block's layout, so the layout's position is added
        // to get document coordinates, which are also the pixels of the image drawn below. The
        // right edge lies past the last digit and takes in its letter spacing.
        const double left = origin.x() + line.cursorToX(at);
        const double right = origin.x() + line.cursorToX(at + int(digits.size()));

        const QColor paper = Tokens::paper().resolve(appearance);
        QImage image(int(std::ceil(document->size().width())), int(std::ceil(document->size().height())),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(paper);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        document->drawContents(&painter);
        painter.end();

        // The number's own box; the spacing after its last digit (the gap before the text) is blank
        // and ends before the text's first letter.
        QTextCursor cursor(numbered);
        cursor.setPosition(numbered.position() + at + 1);
        const QFont font = cursor.charFormat().font();
        // A QRect made from two points includes both corners, hence the -1 at the bottom. With
        // left 40.3 and right 71.2 the scanned columns are 40 to 70.
        const QRect area(QPoint(int(std::floor(left)), int(origin.y() + line.y())),
                         QPoint(int(std::ceil(right)) - 2, int(origin.y() + line.y() + line.height()) - 1));
        const int gap = widestInnerGap(image, area, paper);
        const int natural = naturalGap(digits, font, paper, Tokens::accent().resolve(appearance));
        ASSERT_GE(natural, 0);
        // Both gaps are whole pixels, and the two drawings may start at different fractions of a
        // pixel, so a difference of two is tolerated.
        EXPECT_LE(gap, natural + 2) << c.name << ": digits of " << digits.toStdString() << " drawn " << gap
                                    << " px apart, " << natural << " px in the plain face";
    }
}

// Each verse number has two digits, since the measured gap lies between them. The names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
const NumberCase kNumberCases[] = {
    {"narration_10", "John", narr(10, "Jesus answered and said unto her")},
    {"narration_11", "John", narr(11, "The woman saith unto him")},
    {"prose_12", "Romans", prose(12, 1, "Wherefore, as by one man sin entered")},
    {"speech_11", "John", speech(11, "Woman", "Sir, thou hast nothing to draw with")},
    {"attribution_14", "John", attrib(14, "Jesus", "Jesus answered and said,")},
    {"poetry_11", "Psalms", poetry(11, {{"The LORD of hosts is with us", 0}})},
    {"song_labelled_11", "Song of Solomon", labelled(poetry(11, {{"We will make thee borders of gold", 0}}))},
};

INSTANTIATE_TEST_SUITE_P(Kinds, VerseNumberImage, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every verse of every shipped typeset chapter shows its number, typeset and in traditional verses.
TEST(TypesetChapterNumbers, EveryVerseIsNumberedInBothStyles) {
    Fonts::registerBundledFonts(testsupport::resourcesDir());
    testsupport::TempHome home;
    const QString db = testsupport::resourcesDir() + "/kjv_core.sqlite";
    // Without the scripture database the store stays empty: the typeset half still runs, the
    // traditional half is passed over, and the test ends as skipped.
    const bool haveScripture = QFile::exists(db);
    std::optional<corpus::KJVStore> store;
    if (haveScripture) store.emplace(db);
    const QString folder = testsupport::resourcesDir() + "/Chapters";
    const QStringList files = QDir(folder).entryList({"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());

    // Collects the verse numbers held in the tap property of the text fragments. The result is a
    // set, so a number split over several fragments counts once.
    const auto numbers = [](const dialogue_format::Chapter& chapter) {
        const auto document = ChapterBuilder(chapter, 14).build();
        QSet<std::int64_t> found;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(Attr::verseNumberTap))
                    found.insert(it.fragment().charFormat().property(Attr::verseNumberTap).toLongLong());
        return found;
    };
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto typeset = dialogue_format::ChapterJSON::decode(file.readAll());
        QSet<std::int64_t> verses;
        for (const auto& block : typeset.blocks) verses.insert(block.v);
        ASSERT_FALSE(verses.isEmpty());
        // Equal sets mean that no verse lacks its number and that no number stands for a verse the
        // chapter does not have.
        EXPECT_EQ(numbers(typeset), verses) << "typeset";

        if (!store) continue;
        const auto book = store->bookNamed(typeset.book);
        ASSERT_TRUE(book.has_value());
        dialogue_format::Chapter traditional;
        traditional.book = typeset.book;
        traditional.chapter = typeset.chapter;
        // One narration block per verse from the store, compared with the verses of the typeset
        // file, so a verse present in only one of the two sources fails as well.
        for (const corpus::Verse& verse : store->chapter(book->num, typeset.chapter))
            traditional.blocks.append(narr(verse.verse, verse.text));
        EXPECT_EQ(numbers(traditional), verses) << "traditional";
    }
    // Skipping returns from the test, so it has to stand after the loop for the typeset checks to
    // run first.
    if (!haveScripture) GTEST_SKIP() << "traditional verses need the built scripture database";
}
