// Screenshots of the reading views in a real window (run under Xvfb), kept under the build's
// artifacts folder to be looked at, with the checks that need no eyes.
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/MarginButtons.h"
#include "DodozadAre/RailTextView.h"
#include "corpus/KJVStore.h"
#include "corpus/VerseID.h"
#include "dialogue_format/ChapterJSON.h"
#include "dialogue_format/PoeticLineBreaker.h"
#include "support/Artifacts.h"
#include "support/RecordingGestures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace DodozadAre;

namespace {

// The window belongs to the fixture, a new one for each test, and showFocused puts a layout on it,
// so a test may call showFocused only once. The view is owned by the window and outlives the test
// body.
class ReadingViewScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;
    QWidget window;

    // Shows the chapter alone in a window of `size` and waits until its focus has settled.
    ChapterView* showFocused(const ChapterView::Fields& fields, const QString& title, QSize size) {
        window.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new ChapterView(fields);
        layout->addWidget(view);
        window.resize(size);
        // Attached before the window is shown, as steps emitted while it appears would otherwise
        // be missed.
        QSignalSpy steps(view->textView(), &RailTextView::focusStepped);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Waits until the latest step has a third argument above 3, that is 4 or more. EXPECT is
        // used because the function returns a pointer, so callers check HasFailure() before they
        // rely on the view.
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return !steps.isEmpty() && steps.last().at(2).toInt() > 3; }));
        return view;
    }

    void save(QWidget& window, const QString& name) {
        ASSERT_TRUE(testsupport::saveArtifact(window.grab().toImage(), name));
    }
};

}  // namespace

TEST_F(ReadingViewScreens, John3FocusedAtVerse16) {
    QString path = testsupport::resourcesDir() + "/kjv_core.sqlite";
    // When the resources hold no built database, one is built from kjv_core.sql in the temporary
    // home, so the test does not depend on the built one.
    if (!QFile::exists(path)) {
        path = home.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(path, "kjv_core.sql");
    }
    const corpus::KJVStore store(path);
    ChapterView::Fields fields;
    fields.chapter.book = "John";
    fields.chapter.chapter = 3;
    fields.chapter.display = {"The Gospel according to John", "III", "", "JOHN 3"};
    // 43 is the number of John in the store and in VerseID::make alike; the focused verse is found
    // only if both use the same book and chapter.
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

    ChapterView* view = showFocused(fields, "John 3", {900, 700});
    if (HasFailure()) return;

    RailTextView* text = view->textView();
    EXPECT_TRUE(text->isVerseVisible(16, false));
    // The verse must rest 16 pixels below the top of the viewport, give or take one.
    EXPECT_NEAR(view->verticalScrollBar()->value(), *text->rectForVerse(16) - 16, 1);
    // The text column must be centred in the 900 pixel window: a column 640 wide would need an
    // inset of 130, give or take 8.
    EXPECT_NEAR(text->textContainerInset().x(), (900 - text->textContainerWidth()) / 2, 8);
    save(window, "reading-view-john3-v16.png");
}

TEST_F(ReadingViewScreens, John4DialogueWithRailsAndMarginMarks) {
    const QString path = testsupport::resourcesDir() + "/Chapters/john_4.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ChapterView::Fields fields;
    fields.chapter = dialogue_format::ChapterJSON::decode(file.readAll());
    ChapterApparatus apparatus;
    // These notes fix the tag count checked below: two topics for verse 7, four for verse 9 and
    // one for verse 10.
    apparatus.marginNotes[7] = MarginNote{{{"water", "Living water"}, {"wells", "Wells"}}};
    apparatus.marginNotes[9] =
        MarginNote{{{"jews", "Jews and Samaritans"}, {"sam", "Samaria"}, {"women", "Women"}, {"law", "Law"}}};
    apparatus.marginNotes[10] = MarginNote{{{"gift", "The gift of God"}}};
    apparatus.glossesByVerse[9] = {{"Samaria", "the region between Judæa and Galilee", "", ""}};
    fields.apparatus = apparatus;
    ReadingNoteActions actions;
    // Verses 7 and 10 have both a dot and topics, verse 14 a dot alone, which makes the three dots
    // expected below.
    actions.dotVerses = {7, 10, 14};
    fields.noteActions = actions;
    // Static because the view is given a bare pointer and lives in the fixture's window until
    // after the test body; a plain local would be destroyed first.
    static testsupport::RecordingGestures host{RailTextView::Request::topicClick,
                                               RailTextView::Request::topicList};
    fields.gestures = &host;
    fields.previousLabel = "John 3";
    fields.nextLabel = "John 5";
    fields.focusVerseID = corpus::VerseID::make(43, 4, 7);

    ChapterView* view = showFocused(fields, "John 4", {1100, 800});
    if (HasFailure()) return;
    RailTextView* text = view->textView();
    text->highlightStudyWords({"water"}, 7);
    // Ten is the 3 dots plus the 7 tags counted below. The count is polled, so the margin widgets
    // need not all exist as soon as the focus has settled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return text->marginLabelViews().size() >= 10; }));

    EXPECT_GT(text->collectRailRuns().size(), 10);
    // The word "water" occurs in other verses of this chapter too, but only the one in verse 7 may
    // be marked.
    EXPECT_EQ(text->studyHighlightRanges().size(), 1);
    int tags = 0, dots = 0;
    // qobject_cast gives null for a widget that is not a NoteDotButton, so every other margin
    // widget counts as a tag.
    for (QWidget* w : text->marginLabelViews()) (qobject_cast<NoteDotButton*>(w) ? dots : tags) += 1;
    EXPECT_EQ(dots, 3);
    EXPECT_EQ(tags, 2 + 4 + 1);  // three of verse 9's topics and "+1 more"
    save(window, "reading-view-john4-rails.png");
}

TEST_F(ReadingViewScreens, Psalm119WithItsAcrosticHeadings) {
    const QString path = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const corpus::KJVStore store(path);
    ChapterView::Fields fields;
    fields.chapter.book = "Psalms";
    fields.chapter.chapter = 119;
    fields.chapter.display = {"The Book of Psalms", "CXIX", "", "PSALMS 119"};
    fields.chapter.headings = store.psalmTitles(19, 119);
    for (const corpus::Verse& verse : store.chapter(19, 119)) {
        dialogue_format::Block block;
        block.v = verse.verse;
        // Poetry is handed over as lines split from the verse text, and block.text stays unset.
        // The John 3 blocks do the reverse: they set the text and leave the kind at its default.
        block.kind = dialogue_format::BlockKind::poetry;
        block.lines = dialogue_format::PoeticLineBreaker::lines(verse.text);
        fields.chapter.blocks.append(block);
    }
    fields.focusVerseID = corpus::VerseID::make(19, 119, 7);
    ChapterView* view = showFocused(fields, "Psalm 119", {900, 700});
    if (HasFailure()) return;
    // BETH stands above verse 9, in view with it.
    const QString plain = view->textView()->document()->toPlainText();
    EXPECT_LT(plain.indexOf("\u05D1 BETH."), plain.indexOf("Wherewithal shall a young man"));
    save(window, "reading-view-psalm119-acrostic.png");
}
