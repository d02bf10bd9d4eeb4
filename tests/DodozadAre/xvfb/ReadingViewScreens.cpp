// Screenshots of the reading views in a real window (run under Xvfb), kept under the build's
// artifacts folder to be looked at, with the checks that need no eyes.
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/RailTextView.h"
#include "corpus/KJVStore.h"
#include "corpus/VerseID.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <iostream>

using namespace DodozadAre;

namespace {

class ReadingViewScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;

    void save(QWidget& window, const QString& name) {
        const QImage image = window.grab().toImage();
        const QString path = testsupport::artifactsDir() + "/" + name;
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        std::cout << "screenshot " << path.toStdString() << '\n';
    }
};

}  // namespace

TEST_F(ReadingViewScreens, John3FocusedAtVerse16) {
    QString path = testsupport::resourcesDir() + "/kjv_core.sqlite";
    if (!QFile::exists(path)) {
        path = home.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(path, "kjv_core.sql");
    }
    const corpus::KJVStore store(path);
    ChapterView::Fields fields;
    fields.chapter.book = "John";
    fields.chapter.chapter = 3;
    fields.chapter.display = {"The Gospel according to John", "III", "", "JOHN 3"};
    for (const corpus::Verse& verse : store.chapter(43, 3)) {
        dialogue_format::Block block;
        block.v = verse.verse;
        block.text = verse.text;
        fields.chapter.blocks.append(block);
    }
    ASSERT_FALSE(fields.chapter.blocks.isEmpty());
    ChapterApparatus apparatus;
    apparatus.redSpansByVerse = store.redLetterSpans(43, 3);
    fields.apparatus = apparatus;
    fields.previousLabel = "John 2";
    fields.nextLabel = "John 4";
    fields.focusVerseID = corpus::VerseID::make(43, 3, 16);

    QWidget window;
    window.setWindowTitle("John 3");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ChapterView(fields);
    layout->addWidget(view);
    window.resize(900, 700);
    QSignalSpy steps(view->textView(), &RailTextView::focusStepped);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !steps.isEmpty() && steps.last().at(2).toInt() > 3; }));

    RailTextView* text = view->textView();
    EXPECT_TRUE(text->isVerseVisible(16, false));
    EXPECT_NEAR(view->verticalScrollBar()->value(), *text->rectForVerse(16) - 16, 1);
    EXPECT_NEAR(text->textContainerInset().x(), (900 - text->textContainerWidth()) / 2, 8);
    save(window, "reading-view-john3-v16.png");
}
