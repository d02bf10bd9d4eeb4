/*
 * Checks the library tab against a small database of three works: opening a work and its sections,
 * searching, showing matches, stepping between sections, citing and following links. The fixture
 * writes the database before making the store registry, and a test that changes the data does so
 * before it shows the tab. Some results are read from the view and the controller's tab state;
 * others, such as marked words and scrolling, are measured on the drawn widget, so those tests set
 * a window size or let events run first. A derived fixture runs the tab without a database.
 */
#include "app/popovers/CiteMenu.h"
#include "app/reference/LibraryTabView.h"
#include "app/reference/ProseView.h"
#include "app_panes/PanesFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

namespace panestest {
namespace {

using app::LibraryTabView;
using corpus::LibrarySection;

// Three works: "essays" (first by sort) with labels A, A, B, A, and a section without a label and a
// long first paragraph; "sermons" with eight sections (0 to 7); "brief" with five (0 to 4).
const char* kLibrary = R"SQL(
CREATE TABLE works (id TEXT PRIMARY KEY, title TEXT, author TEXT, year TEXT, sort INTEGER);
CREATE TABLE sections (id INTEGER PRIMARY KEY, work TEXT NOT NULL, ord INTEGER NOT NULL, book_label TEXT,
                       title TEXT, text TEXT);
CREATE VIRTUAL TABLE sections_fts USING fts5(title, text, content='sections', content_rowid='id');
INSERT INTO works VALUES
 ('sermons', 'Sermons on Grace', 'A. Preacher', '1740', 2),
 ('essays', 'Essays in Faith', 'B. Writer', '1820', 1),
 ('brief', 'Brief Notes', 'C. Scribe', '1900', 3);
INSERT INTO sections VALUES
 (1, 'essays', 0, 'A', 'First', 'The first essay on grace, citing Romans 1:17.

A second paragraph.'),
 (2, 'essays', 1, 'A', 'Second', 'Of the mercy of God.'),
 (3, 'essays', 2, 'B', 'Third', 'An essay in the middle.'),
 (4, 'essays', 3, 'A', 'Fourth', 'Back under A.'),
 (5, 'essays', 4, '', 'Unlabelled', 'No label here.');
INSERT INTO sections WITH RECURSIVE n(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM n WHERE v < 7)
 SELECT 100 + v, 'sermons', v, 'Sermons', 'Sermon ' || v, 'Grace sermon number ' || v FROM n;
INSERT INTO sections WITH RECURSIVE n(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM n WHERE v < 4)
 SELECT 200 + v, 'brief', v, '', 'Note ' || v, 'Brief note ' || v FROM n;
INSERT INTO sections_fts(sections_fts) VALUES ('rebuild');
)SQL";

struct LibraryTest : PanesTest {
    // A derived fixture answers false to leave the database out. SetUp runs on the finished
    // object, so the override is the one called.
    virtual bool withLibrary() const { return true; }
    void SetUp() override {
        // The base setup comes first because the lines below write into the resources folder. The
        // registry is replaced at the end, once the files it is to read are there.
        PanesTest::SetUp();
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        if (withLibrary()) testsupport::runSQL(resources.path() + "/library.sqlite", kLibrary);
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    LibraryTabView* body(const Pane& p) { return qobject_cast<LibraryTabView*>(view(p)->body()); }
    // The pane is kept in shown so that body(shown) can find the view again after an update; a
    // second call replaces it.
    LibraryTabView* showTab(QMap<QString, QString> state = {}) {
        shown = pane({tab(TabKind::library, std::nullopt, std::move(state))});
        show(LayoutNode(shown));
        return body(shown);
    }
    // Reads the tab from the controller's layout, so tests can check what was recorded apart from
    // what is drawn. The tab must still be in the layout.
    TabDescriptor tabOf(const LibraryTabView* view) const {
        const auto p = controller->layout().paneContainingTab(view->tabID());
        for (const TabDescriptor& t : p->tabs)
            if (t.id == view->tabID()) return t;
        return {};
    }
    static QStringList titles(const QList<LibrarySection>& sections) {
        QStringList out;
        for (const auto& s : sections) out << s.title;
        return out;
    }
    // A long section of a psalms work: `head`, forty paragraphs without the searched words, then
    // `tail`; the tab shows it searched for "still waters".
    LibraryTabView* searchLongSection(const QString& heading, const QStringList& head,
                                      const QStringList& tail) {
        // The filler pushes the tail well below the first screen, so a test can tell a section
        // opened at its match from one opened at the top.
        QStringList paragraphs = head;
        for (int i = 0; i < 40; ++i)
            paragraphs
                << QString(
                       "Paragraph %1 of the psalm tells of the cedars and the hills, the beasts of the "
                       "field and the birds of the heaven that sing among the branches.")
                       .arg(i);
        paragraphs << tail;
        // The texts go into quoted SQL as they are, so they must hold no apostrophes. The index
        // keeps no copy of the sections and doesn't follow inserts, so it is rebuilt or the new
        // section wouldn't be found. Ids are primary keys: call this once in a test.
        testsupport::runSQL(resources.path() + "/library.sqlite",
                            "INSERT INTO works VALUES ('psalms', 'Treasury', 'C. Writer', '1870', 4);\n"
                            "INSERT INTO sections VALUES (300, 'psalms', 0, 'Psalm 104', '" +
                                heading + "', '" + paragraphs.join("\n\n") +
                                "');\n"
                                "INSERT INTO sections_fts(sections_fts) VALUES ('rebuild');");
        LibraryTabView* view = showTab({{"work", "psalms"}});
        // A fixed size smaller than the section makes it scroll, and handling the events lays it
        // out before the search.
        view->window()->resize(900, 600);
        QCoreApplication::processEvents();
        QTest::keyClicks(view->searchField(), "still waters");
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        return view;
    }
    // Pixels of the section's mark colour drawn between two lines of its viewport.
    static int markedPixels(app::ProseView* text, int top, int bottom) {
        // Grabs the viewport and not the whole widget, so the rows match the coordinates that
        // cursorRect gives.
        const QImage image = text->viewport()->grab().toImage();
        const QColor mark = text->markColor();
        int marked = 0;
        // The range is clamped to the image, so callers may pass the viewport's height, or a line
        // partly scrolled off, without reading outside it.
        for (int y = std::max(0, top); y <= std::min(image.height() - 1, bottom); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The comparison is made before the addition, so each pixel adds 0 or 1. The three
                // channel differences are summed: a pixel off by 3, 2 and 2 makes 7, under 12, and
                // counts.
                marked += std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) +
                              std::abs(c.blue() - mark.blue()) <
                          12;
            }
        return marked;
    }
    Pane shown;
};

TEST_F(LibraryTest, NewTabOpensTheFirstWorkGroupedWithChooseASection) {
    LibraryTabView* view = showTab();
    ASSERT_NE(view, nullptr);
    // The first work goes by the sort column: essays has 1 and sermons 2, though sermons is
    // inserted first. The menu follows the same order and ticks the open work.
    EXPECT_EQ(view->workID(), "essays");
    EXPECT_EQ(view->workButton()->text(), "Essays in Faith");
    EXPECT_EQ(view->yearLabel()->text(), "1820");
    QStringList items;
    for (QAction* a : view->workMenu()->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"✓ Essays in Faith — B. Writer", "Sermons on Grace — A. Preacher",
                                  "Brief Notes — C. Scribe"}));
    // A, A, B, A and an empty label: four groups, the last under "Contents".
    const auto groups = view->groups();
    // A group is a run of neighbouring sections with the same label, so the A after B starts a
    // group of its own and isn't joined to the first. Reading order is kept that way.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].label, "A");
    EXPECT_EQ(titles(groups[0].sections), (QStringList{"First", "Second"}));
    EXPECT_EQ(groups[2].label, "A");
    EXPECT_EQ(view->contentsHeadings(), (QStringList{"A", "B", "A", "Contents"}));
    // A new tab opens a work but no section of it; the reader has to choose one.
    EXPECT_FALSE(view->current().has_value());
    EXPECT_FALSE(view->showsSection());
    EXPECT_EQ(view->searchField()->placeholderText(), "Search this work");
    EXPECT_EQ(view->contentsButton()->accessibleName(), "Toggle table of contents");
    EXPECT_EQ(view->contentsButton()->toolTip(), "Hide the table of contents");

    // An unlabelled section cites under the work's title and the section title alone.
    view->openSection(4);
    EXPECT_TRUE(view->showsSection());
    EXPECT_EQ(view->citeHeading(), "Essays in Faith, Unlabelled");
    EXPECT_EQ(view->sendToNoteBlock(), "> [!cite] Essays in Faith on Unlabelled\n> No label here.");
    ASSERT_NE(view->citeMenu(), nullptr);
}

TEST_F(LibraryTest, ContentsToggleWritesZeroThenEmpty) {
    LibraryTabView* view = showTab();
    view->contentsButton()->click();
    // Hiding the contents is what gets recorded; a tab without the key shows them.
    EXPECT_EQ(tabOf(view).state.value("toc"), "0");
    EXPECT_FALSE(view->showsContents());
    EXPECT_FALSE(view->contentsList()->isVisibleTo(view));
    EXPECT_EQ(view->contentsButton()->toolTip(), "Show the table of contents");
    view->contentsButton()->click();
    // Showing the contents again empties the value and keeps the key. The separate check is needed
    // because value() for an absent key would also compare equal to "".
    EXPECT_TRUE(tabOf(view).state.contains("toc"));
    EXPECT_EQ(tabOf(view).state.value("toc"), "");
    EXPECT_TRUE(view->contentsList()->isVisibleTo(view));
}

TEST_F(LibraryTest, SearchOnSubmitOfTwoCharactersAndClearingRemovesMatches) {
    LibraryTabView* view = showTab({{"work", "sermons"}});
    // One character is too short to search, even with Return.
    QTest::keyClicks(view->searchField(), "g");
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_TRUE(view->hits().isEmpty());
    // The field already holds "g", so it now reads "grace".
    QTest::keyClicks(view->searchField(), "race");
    EXPECT_TRUE(view->hits().isEmpty()) << "typing alone does not search";
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    // All eight sermons hold the word. The first essay does too, so eight and not nine shows that
    // the search stays within the open work.
    EXPECT_EQ(view->hits().size(), 8);
    EXPECT_EQ(view->contentsHeadings().first(), "Matches");
    // Clearing takes effect at once, without Return, and the "Matches" heading goes with the hits.
    view->searchField()->clear();
    EXPECT_TRUE(view->hits().isEmpty());
    EXPECT_EQ(view->contentsHeadings(), (QStringList{"Sermons"}));
}

// The question's word is drawn in the accent inside its match's snippet, where the snippet holds it,
// and nowhere in a row that is not a match.
TEST_F(LibraryTest, MatchRowsMarkTheQuestionsWordInTheirSnippet) {
    LibraryTabView* view = showTab({{"work", "essays"}});
    QTest::keyClicks(view->searchField(), "mercy");
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    ASSERT_EQ(titles(view->hits()), QStringList{"Second"});
    QTreeWidget* list = view->contentsList();
    // Matches form the first top-level group, above the contents; the first contents group follows
    // as item 1.
    QTreeWidgetItem* hit = list->topLevelItem(0)->child(0);
    ASSERT_TRUE(hit);
    // A match row is one text of two lines, the section title and then the snippet.
    ASSERT_EQ(hit->text(0), "Second\nOf the mercy of God.");
    QTreeWidgetItem* plain = list->topLevelItem(1)->child(0);
    ASSERT_TRUE(plain);
    QCoreApplication::processEvents();

    const QImage image = list->viewport()->grab().toImage();
    const QColor accent = list->palette().color(QPalette::Highlight);
    // Finds the smallest rectangle around the pixels close to the accent colour. The colour sum
    // may be off by up to 39, as smoothed letter edges are blended with the background.
    const auto accentBox = [&](const QRect& row) {
        QRect box;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                        std::abs(c.blue() - accent.blue()) <
                    40)
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    const QRect hitRow = list->visualItemRect(hit);
    const QRect marked = accentBox(hitRow);
    ASSERT_FALSE(marked.isEmpty()) << "no accent drawn in the match's row";
    // On the snippet's line (the lower half), and as wide as the bold word, not the whole snippet.
    EXPECT_GT(marked.top(), hitRow.center().y());
    // The marked word is drawn bold, so its width has to be measured with the bold font. The few
    // pixels of slack allow for the letters not filling their advance width exactly.
    QFont bold = hit->font(0);
    bold.setBold(true);
    const int word = QFontMetrics(bold).horizontalAdvance("mercy");
    EXPECT_NEAR(marked.width(), word, 4);
    // The mark must start after "Of the", the words before "mercy" in the snippet; these are drawn
    // in the row's normal font and measured with it.
    EXPECT_GT(marked.left(), hitRow.left() + QFontMetrics(hit->font(0)).horizontalAdvance("Of the") - 2);
    EXPECT_TRUE(accentBox(list->visualItemRect(plain)).isEmpty());
}

// A match whose words close its snippet keeps them in its row (the row drops the snippet's head,
// not its end), and the section it opens shows them marked, scrolled into view.
TEST_F(LibraryTest, AMatchShowsItsWordsInTheSnippetAndMarkedInTheOpenedSection) {
    // With no head, the searched words occur only in the last paragraph, so showing them takes
    // real scrolling.
    LibraryTabView* view = searchLongSection(
        "Verses 6-14", {},
        {"These have their habitation by the fountain of Jacob, by the river of divine love, "
         "beside the still waters of comfort."});
    ASSERT_EQ(titles(view->hits()), QStringList{"Verses 6-14"});
    QTreeWidgetItem* hit = view->contentsList()->topLevelItem(0)->child(0);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->text(0).contains("still waters")) << hit->text(0).toStdString();

    // Setting the current item doesn't send itemClicked, so the signal is emitted by hand to stand
    // for the reader's click.
    view->contentsList()->setCurrentItem(hit);
    emit view->contentsList()->itemClicked(hit, 0);
    QCoreApplication::processEvents();
    app::ProseView* text = view->text();
    // Lists the marked words as they stand in the text, in reading order.
    EXPECT_EQ(text->markedWords(), (QStringList{"still", "waters"}));
    EXPECT_GT(text->verticalScrollBar()->value(), 0) << "the marked words are far down the section";
    EXPECT_GT(markedPixels(text, 0, text->viewport()->height()), 100)
        << "the marks are drawn where the section is shown";

    // Opened from the contents, not from a match: no marks, from the top.
    view->searchField()->clear();
    // The same section is opened again. Both the marks and the scroll position of the earlier
    // visit have to go, or a plain opening would look like a match.
    view->openSection(0);
    EXPECT_TRUE(text->markedWords().isEmpty());
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
}

// A long section says "waters" near its top and "still waters" far down: the match opens at the
// phrase its snippet showed, with the words marked there, not at the first lone "waters".
TEST_F(LibraryTest, AMatchOpensWhereItsWordsStandTogether) {
    // The lone "waters" is in the first paragraph, the phrase comes after the forty filler
    // paragraphs, and a lone "still" follows it.
    LibraryTabView* view =
        searchLongSection("Verse 2", {"The waters stood above the mountains; at thy rebuke they fled."},
                          {"He leadeth me beside the still waters.", "Be still, and know."});
    ASSERT_EQ(titles(view->hits()), QStringList{"Verse 2"});
    QTreeWidgetItem* hit = view->contentsList()->topLevelItem(0)->child(0);
    ASSERT_TRUE(hit);
    emit view->contentsList()->itemClicked(hit, 0);
    QCoreApplication::processEvents();

    app::ProseView* text = view->text();
    // Each occurrence of either word is marked: "waters" at the top, "still" and "waters" in the
    // phrase, then "still" in the last paragraph. Marking is wider than the choice of where to
    // open.
    EXPECT_EQ(text->markedWords(), (QStringList{"waters", "still", "waters", "still"}));
    const QString plain = text->document()->toPlainText();
    // The rectangle is relative to the viewport, so a negative bottom means the line has scrolled
    // off above. The words must occur in the text, and their first occurrence is taken.
    const auto shownAt = [&](const QString& words) {
        QTextCursor cursor(text->document());
        cursor.setPosition(int(plain.indexOf(words)));
        return text->cursorRect(cursor);
    };
    const QRect phrase = shownAt("still waters");
    EXPECT_GE(phrase.top(), 0);
    EXPECT_LT(phrase.bottom(), text->viewport()->height()) << "the phrase is in view";
    EXPECT_LT(shownAt("waters stood").bottom(), 0) << "the lone word at the top is scrolled past";

    // Counts just the rows of the phrase's own line, so marks elsewhere on the screen can't
    // satisfy it.
    EXPECT_GT(markedPixels(text, phrase.top(), phrase.bottom()), 100)
        << "the phrase is marked where it is shown";
}

// The head goes, not the matched words at the end; a match already in view keeps the usual cut.
TEST_F(LibraryTest, MatchElidedKeepsTheMatchedWords) {
    const QFontMetrics metrics(QFont("Sans", 10));
    // The matched words come after fourteen others and one word follows them, so a cut that keeps
    // the start of the text would lose them.
    const QString tail =
        "one two three four five six seven eight nine ten eleven twelve beside the still waters of";
    const QString head =
        "still waters one two three four five six seven eight nine ten eleven twelve thirteen";
    // Room for about seven words, which forces both texts to be cut. It is measured with the same
    // metrics, so the test doesn't depend on the font found.
    const int width = metrics.horizontalAdvance("one two three four five six seven");
    const QString cutTail = LibraryTabView::matchElided(tail, {"still", "waters"}, metrics, width);
    EXPECT_TRUE(cutTail.startsWith(QString::fromUtf8("…"))) << cutTail.toStdString();
    EXPECT_TRUE(cutTail.contains("still waters")) << cutTail.toStdString();
    // The match opens this text and survives the usual cut, so the result must equal wordElided
    // exactly. The same holds below when no words are given.
    EXPECT_EQ(LibraryTabView::matchElided(head, {"still", "waters"}, metrics, width),
              LibraryTabView::wordElided(head, metrics, width));
    EXPECT_EQ(LibraryTabView::matchElided(tail, {}, metrics, width),
              LibraryTabView::wordElided(tail, metrics, width));
}

TEST_F(LibraryTest, PreviousAndNextAtTheEndsAndAMissingSection) {
    LibraryTabView* view = showTab({{"work", "brief"}});
    const struct {
        std::int64_t ord;
        bool previous;
        bool next;
    } cases[] = {{0, false, true}, {2, true, true}, {4, true, false}};
    // The work has sections 0 to 4. The button that would lead past an end is hidden, not greyed,
    // and each opening records its number as text in the tab's state.
    for (const auto& c : cases) {
        view->openSection(c.ord);
        EXPECT_EQ(view->previousButton()->isVisibleTo(view), c.previous) << c.ord;
        EXPECT_EQ(view->nextButton()->isVisibleTo(view), c.next) << c.ord;
        EXPECT_EQ(tabOf(view).state.value("section"), QString::number(c.ord));
    }
    // Goes on from section 4, the last one the loop opened: back to 3, then forward to 4.
    view->previousButton()->click();
    EXPECT_EQ(view->current()->ord, 3);
    EXPECT_EQ(view->text()->heading(), "Note 3");
    view->nextButton()->click();
    EXPECT_EQ(view->current()->ord, 4);

    // A recorded number the work lacks keeps "Choose a section" and the number.
    view = showTab({{"work", "brief"}, {"section", "9"}});
    EXPECT_FALSE(view->current().has_value());
    EXPECT_FALSE(view->showsSection());
    EXPECT_EQ(tabOf(view).state.value("section"), "9");
}

TEST_F(LibraryTest, AnotherWorkOpensAtTheSameSectionNumber) {
    LibraryTabView* view = showTab({{"work", "sermons"}});
    // Seven is chosen because sermons runs from 0 to 7 while essays ends at 4.
    view->openSection(7);
    view->searchField()->setText("grace");
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    ASSERT_FALSE(view->hits().isEmpty());
    // Changing the work drops the search, whose hits belong to the old work, but keeps the section
    // number.
    view->workMenu()->actions()[0]->trigger();  // Essays in Faith
    settle();
    ASSERT_EQ(body(shown), view);
    EXPECT_EQ(view->workID(), "essays");
    EXPECT_TRUE(view->query().isEmpty());
    EXPECT_TRUE(view->hits().isEmpty());
    EXPECT_FALSE(view->current().has_value()) << "essays has no section 7";
    EXPECT_EQ(tabOf(view).state.value("section"), "7");
    // Going back to sermons opens section 7 again with no further choice, which works because the
    // number was left alone while essays couldn't show it.
    controller->setTabState(view->tabID(), "work", "sermons");
    settle();
    ASSERT_TRUE(view->current());
    EXPECT_EQ(view->current()->title, "Sermon 7");
}

TEST_F(LibraryTest, CitedParagraph) {
    // Two hundred times five characters makes 1000, past the limit of 900. The cut falls after 180
    // words, on a space, which is dropped before the ellipsis is added.
    const QString thousand = QString("word ").repeated(200);
    const QString cut = LibraryTabView::citedParagraph(thousand);
    EXPECT_EQ(cut, QString("word ").repeated(180).trimmed() + "…");
    EXPECT_EQ(cut.size(), 900);  // 899 characters after the trailing space went, and the ellipsis
    // A single line break stays inside the paragraph; a blank line ends it.
    EXPECT_EQ(LibraryTabView::citedParagraph("One line\nand another."), "One line\nand another.");
    EXPECT_EQ(LibraryTabView::citedParagraph("First.\n\nSecond."), "First.");
    // Graphemes, not code units: a surrogate pair is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x96").repeated(901);
    EXPECT_EQ(LibraryTabView::citedParagraph(emoji),
              QString::fromUtf8("\xF0\x9F\x93\x96").repeated(900) + "…");

    LibraryTabView* view = showTab();
    view->openSection(0);
    // Only the first paragraph is quoted, without the section's second one. The label and title
    // are joined by a dot, and the work precedes them with "on" here but with a comma in
    // citeHeading().
    EXPECT_EQ(view->sendToNoteBlock(),
              "> [!cite] Essays in Faith on A · First\n> The first essay on grace, citing Romans 1:17.");
    EXPECT_EQ(view->citeHeading(), "Essays in Faith, A · First");
}

TEST_F(LibraryTest, VerseLinkOpensThePreviewAndSizes) {
    LibraryTabView* view = showTab();
    view->openSection(0);
    std::optional<std::int64_t> verse;
    QStringList opened;
    view->setVersePresenter([&](std::int64_t id) { verse = id; });
    view->setExternalOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // The stored text says just "Romans 1:17"; the link is added when the section is shown, with
    // the book names copied in SetUp.
    EXPECT_TRUE(view->text()->toHtml().contains("verse://45001017"));
    EXPECT_TRUE(view->handleURL("verse://45001017"));
    EXPECT_EQ(verse, std::optional<std::int64_t>(45001017));
    // A file link is refused and doesn't reach the opener, so the list below holds the web address
    // alone.
    EXPECT_FALSE(view->handleURL("file:///etc/passwd"));
    EXPECT_TRUE(view->handleURL("https://example.org"));
    EXPECT_EQ(opened, QStringList{"https://example.org"});
    using Sizes = LibraryTabView::ReaderSizes;
    // By the ratios of size 20 (1.5, 1.1 and 0.25), zero matches 14 for the first and last values,
    // 21 and 3.5. The middle one is 16, not the 15.4 those ratios would give.
    EXPECT_EQ(Sizes::forBodySize(0), (Sizes{21, 16, 3.5}));
    EXPECT_EQ(Sizes::forBodySize(20), (Sizes{30, 22, 5}));
}

TEST_F(LibraryTest, LongSectionScrollsItsTextWithTheNavigationRowUnderItsEnd) {
    // Four hundred paragraphs: far more than a screen, laid out as the reader goes.
    testsupport::runSQL(resources.path() + "/library.sqlite", R"SQL(
UPDATE sections SET text = (WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 400)
  SELECT group_concat('Paragraph ' || v || ' of a long sermon, citing Romans 1:17.', char(10) || char(10)) FROM n)
 WHERE work = 'sermons' AND ord = 0;
)SQL");
    // The tab is shown after the update so that it reads the long text. The search index isn't
    // rebuilt, as nothing is searched here.
    LibraryTabView* view = showTab({{"work", "sermons"}});
    view->openSection(0);
    settle();
    app::ProseView* text = view->text();
    EXPECT_EQ(text->heading(), "Sermon 0");
    // The title is the first line of the text document itself, so it scrolls away with the
    // section.
    EXPECT_TRUE(text->toPlainText().startsWith("Sermon 0\nParagraph 1 of a long sermon"));
    // The text column is held to a readable width however wide the window is.
    EXPECT_LE(text->viewport()->width(), 680);
    QWidget* footer = text->footer();
    ASSERT_NE(footer, nullptr);
    // The row's position is relative to the viewport, so a y beyond its height means the row is
    // out of sight below.
    EXPECT_GT(footer->y(), text->viewport()->height()) << "the row waits under the end of the text";

    // At the end of the text the row shows, 18 points under the last line, and works.
    QScrollBar* bar = text->verticalScrollBar();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The jump is repeated because the text is laid out in steps: the maximum can grow
            // after each one, and a single jump could stop short of the real end.
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            return footer->geometry().bottom() < text->viewport()->height() && footer->y() > 0;
        },
        3000));
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    // Measured from the last line's cursor to the row; the tolerance of 6 covers the rounding and
    // the height of the line.
    EXPECT_NEAR(footer->y() - text->cursorRect(end).bottom(), 18, 6);
    // A real mouse click, so it also shows that the button can be reached where the row is drawn.
    // The call to openSection elsewhere wouldn't show that.
    QTest::mouseClick(view->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(view->current());
    EXPECT_EQ(view->current()->ord, 1);
    EXPECT_EQ(bar->value(), 0) << "a new section starts at its top";
}

TEST_F(LibraryTest, ClickingTheTabActivatesItsPane) {
    const Pane reading = pane({tab(TabKind::scripture)});
    shown = pane({tab(TabKind::library)});
    show(split(LayoutNode(reading), LayoutNode(shown)));
    // The other pane is made active first, so that the click has something to change.
    controller->setActivePaneID(reading.id);
    settle();
    LibraryTabView* view = body(shown);
    // The click lands on a child widget that takes it for itself, yet the pane around it must
    // still become active; this may take a moment, hence the wait.
    QTest::mouseClick(view->searchField(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return controller->activePaneID() == shown.id; }, 2000));
}

struct NoLibraryTest : LibraryTest {
    bool withLibrary() const override { return false; }
};

TEST_F(NoLibraryTest, TopBarWithoutWorkMenuAndTheMissingCorpus) {
    LibraryTabView* view = showTab();
    // With no works to choose from, the tab falls back to a fixed work id, and there is no work
    // button, as its menu would be empty.
    EXPECT_EQ(view->workID(), "antiquities");
    EXPECT_EQ(view->workButton(), nullptr);
    EXPECT_TRUE(view->showsMissingCorpus());
    // The query is set and run directly, past the field. "grace" is long enough to be searched, so
    // the empty result comes from the missing database.
    view->setQuery("grace");
    view->search();
    EXPECT_TRUE(view->hits().isEmpty());
}

}  // namespace
}  // namespace panestest
