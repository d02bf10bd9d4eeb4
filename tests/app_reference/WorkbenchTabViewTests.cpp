/*
 * Exercises the word workbench tab of the desk: searching the lexicon, the entry header,
 * occurrences, vocabulary status, book coverage and word notes. The fixture builds a small
 * Strong's database and adds its own rows, then opens the stores, the vault and the controller on
 * top of them. A test shows a pane with one workbench tab, acts through the view's widgets and
 * methods or through the controller, and reads the result back from the view, the reader, the
 * vocabulary store or the vault. Changes that travel through the controller need settle() before
 * the view is read, while picker clicks are expected to show at once.
 */
#include "DodozadAre/ChromeColors.h"
#include "DodozadAre/Fonts.h"
#include "VaultKit/VaultModel.h"
#include "app/reference/WorkbenchHeader.h"
#include "app/reference/WorkbenchTabView.h"
#include "app_panes/PanesFixture.h"
#include "platform/AppPaths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace panestest {
namespace {

using app::WorkbenchTabView;

// Entries with 60, 61 and 1,000 occurrences (the last spread over Genesis, Romans and a book 99 the
// scripture list lacks); occurrences at verse 0 and in a chapter past Romans' 16; lemmas of Romans.
const char* kExtraStrongs = R"SQL(
INSERT INTO entries VALUES
 ('G9060', 'ἑξήκοντα', 'hexēkonta', '', 'sixty', NULL, 'greek'),
 ('G9061', 'εἷς', 'heis', '', 'sixty-one', NULL, 'greek'),
 ('G9000', 'χίλιοι', 'chílioi/ágē', 'khil''-ee-oy', 'a thousand', 'adj', 'koine greek');
INSERT INTO occurrences WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 60)
 SELECT 'G9060', 45001000 + v FROM n;
INSERT INTO occurrences WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 61)
 SELECT 'G9061', 45001000 + v FROM n;
INSERT INTO occurrences WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 900)
 SELECT 'G9000', 45001000 + v FROM n;
INSERT INTO occurrences WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 95)
 SELECT 'G9000', 1001000 + v FROM n;
INSERT INTO occurrences VALUES ('G9000', 99001001), ('G9000', 99001002), ('G9000', 99001003),
 ('G9000', 99001004), ('G9000', 99001005);
INSERT INTO book_lemmas VALUES (45, 'G25'), (45, 'G26'), (45, 'G9060');
INSERT INTO lexicon VALUES ('G9000', 'thayer', 'A thousand, as in Romans 1:17.');
)SQL";

// Adds the lexicon, the vault and a controller to the pane fixture. The steps depend on each
// other: the database gets its rows before the stores are created, and the stores and the vault
// exist before the controller that is handed them.
struct WorkbenchTest : PanesTest {
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultKit::VaultModel> vault;
    // Read in SetUp and not in a constructor, so a derived fixture's override takes effect.
    virtual bool withVault() const { return true; }

    void SetUp() override {
        PanesTest::SetUp();
        // The base SetUp has to run first, since both the book list and the database go into the
        // resources folder it provides.
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        const QString db = resources.path() + "/strongs.sqlite";
        testsupport::buildDatabase(db, "strongs.sql");
        testsupport::runSQL(db, kExtraStrongs);
        stores = std::make_unique<desk::StoreRegistry>(false);
        vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        // Without a vault the model still exists, just with nothing opened in it, so the
        // controller gets a valid pointer either way.
        if (withVault()) vault->openVault(vaultDir.path());
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, false);
        controller->persistence().setDebounceInterval(kSaveIntervalMs);
    }
    void TearDown() override {
        // The controller was given the vault as a raw pointer, so the vault is released only after
        // the base class has torn down.
        PanesTest::TearDown();
        vault.reset();
    }
    // The position is the Strong's number the tab opens on, and the state seeds its stored values,
    // such as the pinned coverage book. The result is null when the pane's body is not a
    // workbench, so a test that could meet this asserts on it first.
    WorkbenchTabView* showTab(std::optional<QString> position = std::nullopt,
                              QMap<QString, QString> state = {}) {
        shown = pane({tab(TabKind::workbench, std::move(position), std::move(state))});
        show(LayoutNode(shown));
        return qobject_cast<WorkbenchTabView*>(PanesTest::view(shown)->body());
    }
    // Kept so that a test can look up the pane's current view again after the controller has
    // changed the tab.
    Pane shown;
};

TEST_F(WorkbenchTest, SearchOpensASingleHitListsSeveralAndKeepsOrClearsTheEntry) {
    WorkbenchTabView* view = showTab();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->field()->accessibleName(), "Word workbench search");
    // Typing alone, with no Return, has to open the entry once a single hit is left.
    QTest::keyClicks(view->field(), "G2316");
    ASSERT_TRUE(view->entry());
    EXPECT_EQ(view->entry()->id, "G2316");
    // The count tells a repeated selection from none: the entry would read G2316 in both cases.
    const int loads = view->selectCount();
    QTest::keyClick(view->field(), Qt::Key_Return);  // still the same single hit
    EXPECT_EQ(view->selectCount(), loads);
    // A single hit has no list to go back to. isVisibleTo asks whether the button would show if
    // the view did, so the answer does not depend on the window being on screen.
    EXPECT_FALSE(view->backButton()->isVisibleTo(view));

    view->setQuery("love");
    EXPECT_GE(view->results().size(), 2);
    EXPECT_FALSE(view->entry().has_value());
    EXPECT_TRUE(view->showsResults());
    // Choosing from a list keeps the results, which is what gives the back button its count and
    // its target.
    view->select("G25");
    EXPECT_TRUE(view->showsEntry());
    EXPECT_TRUE(view->backButton()->isVisibleTo(view));
    EXPECT_EQ(view->backButton()->text(), QString::number(view->results().size()) + " matches");
    view->backButton()->click();
    EXPECT_TRUE(view->showsResults());

    view->select("G25");
    view->setQuery("");
    EXPECT_TRUE(view->showsEntry()) << "an emptied field keeps the entry";
    // Spaces are not the same as an emptied field: this query drops the entry and brings back the
    // empty state.
    view->setQuery("  ");
    EXPECT_FALSE(view->entry().has_value());
    EXPECT_TRUE(view->showsEmptyState());
}

TEST_F(WorkbenchTest, PositionNumberOpensAsAListOfOneAndFollowsTheTab) {
    // The position is matched without regard to case: g25 opens G25.
    WorkbenchTabView* view = showTab(QString("g25"));
    ASSERT_TRUE(view->entry());
    EXPECT_EQ(view->entry()->id, "G25");
    EXPECT_EQ(view->results().size(), 1);
    EXPECT_FALSE(view->backButton()->isVisibleTo(view));
    EXPECT_EQ(view->articleHeadings(), QStringList{"abbott-smith"});
    controller->opener().openWorkbench("H430");
    settle();
    // The same view object must still be there: the opener moved the existing tab to H430 and did
    // not build a new one. The call is qualified because the local variable hides the fixture's
    // function of that name.
    ASSERT_EQ(qobject_cast<WorkbenchTabView*>(PanesTest::view(shown)->body()), view);
    EXPECT_EQ(view->entry()->id, "H430");
    // A number the lexicon lacks leaves the tab as it was.
    controller->opener().openWorkbench("G1");
    settle();
    EXPECT_EQ(view->entry()->id, "H430");
}

TEST_F(WorkbenchTest, HeaderPutsTheControlsUnderTheTitleWhenTheRowDoesNotFit) {
    WorkbenchTabView* view = showTab(QString("G9000"));
    app::WorkbenchHeader* header = view->header();
    QLabel* lemma = header->lemmaLabel();
    QLabel* number = header->numberLabel();
    QWidget* picker = view->statusPickerWidget();
    // Whole pixels that hold the text: the fractional advance rounded up and one for the overhang.
    const int numberWidth = int(std::ceil(QFontMetricsF(number->font()).horizontalAdvance("G9000"))) + 1;
    // One view goes through all the widths in turn, so the last case also proves that a stacked
    // header returns to one row when the room is back.
    const struct {
        int width;
        bool stacked;
    } cases[] = {{1200, false}, {430, true}, {1100, false}};
    for (const auto& c : cases) {
        view->window()->resize(c.width, 700);
        settle();
        EXPECT_EQ(header->isStacked(), c.stacked) << c.width;
        EXPECT_EQ(picker->width(), 230);
        if (c.stacked) {
            // In y coordinates that grow downwards, a picker top at or past the lemma's bottom
            // edge means a second row, which the word note button starts at the left edge.
            EXPECT_GE(picker->y(), lemma->geometry().bottom()) << "the controls go under the title";
            EXPECT_EQ(view->wordNoteButton()->x(), 0);
        } else {
            EXPECT_LT(picker->y(), lemma->geometry().bottom()) << "one row";
            // QRect::right() is the last pixel inside the rectangle, so a picker flush with the
            // edge of an 800 pixel header reports 799.
            EXPECT_EQ(picker->geometry().right(), header->width() - 1);
        }
        EXPECT_EQ(number->width(), numberWidth) << "the number keeps its size";
        EXPECT_LE(number->geometry().right(), header->width());
    }
}

TEST_F(WorkbenchTest, OccurrenceRowsAndTheClosingLine) {
    WorkbenchTabView* view = showTab();
    // The list stops at 60 rows and the closing line counts the rest: exactly 60 leaves it empty,
    // 61 gives 1 more, and 1,000 gives 1,000 - 60 = 940.
    const struct {
        const char* id;
        qsizetype rows;
        QString more;
    } cases[] = {{"G9060", 60, ""}, {"G9061", 60, "…and 1 more"}, {"G9000", 60, "…and 940 more"}};
    for (const auto& c : cases) {
        view->select(c.id);
        EXPECT_EQ(view->occurrenceRowReferences().size(), c.rows) << c.id;
        EXPECT_EQ(view->moreText(), c.more) << c.id;
    }
    // These checks rely on the loop having ended on G9000. The header counts all 1,000
    // occurrences, not the 60 rows shown.
    EXPECT_EQ(view->occurrencesHeader()->text(), "Occurrences · 1000");
    // Rows come in verse order and not in insertion order: the Romans occurrences were inserted
    // before those of Genesis.
    EXPECT_EQ(view->occurrenceRowReferences().first(), "Genesis 1:1");
    // The source is stored as "thayer" and shown under its full title.
    EXPECT_EQ(view->articleHeadings(), QStringList{"Thayer’s Greek Lexicon"});
}

// The English word the entry stands behind is marked in its verse, in the accent colour: drawn,
// not only listed.
TEST_F(WorkbenchTest, OccurrenceRowsMarkTheEntrysWordInTheVerse) {
    WorkbenchTabView* view = showTab();
    view->resize(700, 900);
    // Renders the verse text of the row with this reference and counts the pixels close to the
    // accent colour. When no row matches it returns -1, which fails both the check for more than 5
    // pixels and the check for exactly 0, so a missing row cannot pass as an unmarked one.
    const auto accentPixels = [view](const QString& reference) {
        for (QWidget* row : view->findChildren<QWidget*>("workbenchOccurrence")) {
            if (row->findChild<QLabel*>("workbenchOccurrenceReference")->text() != reference) continue;
            auto* text = row->findChild<QLabel*>("workbenchOccurrenceText");
            const QImage image = text->grab().toImage();
            const QColor accent = DodozadAre::chrome::accent(view->palette());
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Each comparison adds 0 or 1. The three channel differences are summed and
                    // must stay under 40, which lets slightly blended glyph edges count:
                    // differences of 10, 5 and 10 make 25 and count, while 20, 15 and 10 make 45
                    // and do not.
                    count += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                                 std::abs(c.blue() - accent.blue()) <
                             40;
                }
            return count;
        }
        return -1;
    };
    struct Case {
        const char* id;
        const char* reference;
        QStringList marked;
        bool drawn;
    } cases[] = {
        {"G25", "John 3:16", {"loved"}, true},
        {"G2316", "John 3:16", {"God"}, true},
        {"H430", "Genesis 1:1", {"God"}, true},
        {"H430", "Genesis 1:2", {}, false},  // no tagged words stored for the verse: nothing marked
    };
    for (const Case& c : cases) {
        view->select(c.id);
        QCoreApplication::processEvents();
        const QStringList references = view->occurrenceRowReferences();
        const qsizetype row = references.indexOf(c.reference);
        // indexOf gives -1 for a missing reference, so the test has to stop here before that index
        // reaches the marks, which run parallel to the references.
        ASSERT_GE(row, 0) << c.id << " " << c.reference;
        EXPECT_EQ(view->occurrenceRowMarks().at(row), c.marked) << c.id << " " << c.reference;
        const int pixels = accentPixels(c.reference);
        if (c.drawn)
            EXPECT_GT(pixels, 5) << c.id << " " << c.reference;
        else
            EXPECT_EQ(pixels, 0) << c.id << " " << c.reference;
    }
}

TEST_F(WorkbenchTest, BookFilterTotalsLabelsAndReset) {
    WorkbenchTabView* view = showTab(QString("G9000"));
    QStringList items;
    // The separator carries no book, so it is left out of the expected texts. The remaining counts
    // follow the inserted rows: 95 + 900 + 5 = 1,000.
    for (QAction* a : view->bookFilterMenu()->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"✓ Whole Bible", "Genesis · 95", "Romans · 900", "Book 99 · 5"}));
    EXPECT_EQ(view->bookFilterButton()->text(), "Whole Bible");
    view->reloadOccurrences(45);
    EXPECT_EQ(view->occurrencesHeader()->text(), "Occurrences · 900");
    EXPECT_EQ(view->bookFilterButton()->text(), "Romans");
    EXPECT_EQ(view->occurrenceRowReferences().first(), "Romans 1:1");
    // Index 3 and not 2, because the separator skipped above still takes a place among the
    // actions.
    EXPECT_TRUE(view->bookFilterMenu()->actions()[3]->text().startsWith("✓ Romans"));
    // Book 99 has occurrences but no name. The rows are still filtered, as the first one is no
    // longer Genesis 1:1, but the reference starts with a question mark and the button keeps the
    // general label.
    view->reloadOccurrences(99);
    EXPECT_EQ(view->bookFilterButton()->text(), "Whole Bible");
    EXPECT_EQ(view->occurrenceRowReferences().first(), "? 1:1");
    view->reloadOccurrences(std::nullopt);
    EXPECT_EQ(view->occurrencesHeader()->text(), "Occurrences · 1000");
    view->reloadOccurrences(45);
    // A filter belongs to the entry it was chosen for, so selecting another word drops it.
    view->select("G25");
    EXPECT_FALSE(view->occurrenceBook().has_value());
    EXPECT_EQ(view->bookFilterButton()->text(), "Whole Bible");
}

TEST_F(WorkbenchTest, OccurrenceOpenLowersTheChapterAndReadsVerseZeroAsOne) {
    WorkbenchTabView* view = showTab();
    // A verse id is book × 1,000,000 + chapter × 1,000 + verse, so 45001000 is Romans 1, verse 0,
    // and the navigator has to land on verse 1.
    view->occurrenceOpen(45001000);
    EXPECT_EQ(reader->bookNum(), 45);
    EXPECT_EQ(reader->chapterNum(), 1);
    EXPECT_EQ(controller->navigator().currentVerseID(), 45001001);
    // 1099001 asks for Genesis 99, which is lowered to the book's last chapter.
    view->occurrenceOpen(1099001);  // Genesis has 50 chapters
    EXPECT_EQ(reader->bookNum(), 1);
    EXPECT_EQ(reader->chapterNum(), 50);
    // The ids decode to book 0, to book 67, past the last of the 66, and to chapter 0 of Romans.
    // The reader stands in Genesis from the step before, so a book number still at 1 shows that
    // none of them moved it.
    for (std::int64_t outside : {std::int64_t{999999}, std::int64_t{67001001}, std::int64_t{45000001}}) {
        view->occurrenceOpen(outside);
        EXPECT_EQ(reader->bookNum(), 1) << outside;
    }
}

TEST_F(WorkbenchTest, StatusPickerWritesDeletesAndRevertsAFailedWrite) {
    WorkbenchTabView* view = showTab(QString("G25"));
    EXPECT_EQ(view->statusPickerWidget()->accessibleName(), "Vocabulary status");
    EXPECT_EQ(view->statusPickerWidget()->width(), 230);
    EXPECT_EQ(view->statusGet(), "none");
    corpus::VocabStore* store = stores->vocab();
    ASSERT_NE(store, nullptr);
    view->findChild<QAbstractButton*>("workbenchStatus_learning")->click();
    EXPECT_EQ(store->status("G25"), corpus::VocabStore::Status::learning);
    view->findChild<QAbstractButton*>("workbenchStatus_known")->click();
    EXPECT_EQ(store->status("G25"), corpus::VocabStore::Status::known);
    // Leaving the entry and returning makes the picker read the stored status again, so the check
    // does not merely see the button that was clicked last.
    view->select("G26");
    view->select("G25");
    EXPECT_EQ(view->statusGet(), "known");
    EXPECT_TRUE(view->findChild<QAbstractButton*>("workbenchStatus_known")->isChecked());
    // "None" is stored as the absence of a row, which is why the status is empty afterwards and
    // why this choice is a delete.
    view->findChild<QAbstractButton*>("workbenchStatus_none")->click();
    EXPECT_FALSE(store->status("G25").has_value());

    // A write the database refuses: the picker goes back to what is stored.
    view->statusSet("learning");
    testsupport::runSQL(
        platform::AppPaths::applicationSupport() + "/vocab.sqlite",
        "CREATE TRIGGER refuse BEFORE UPDATE ON statuses BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuseDelete BEFORE DELETE ON statuses BEGIN SELECT RAISE(ABORT, 'no'); END;");
    view->findChild<QAbstractButton*>("workbenchStatus_known")->click();
    EXPECT_EQ(view->statusGet(), "learning");
    EXPECT_TRUE(view->findChild<QAbstractButton*>("workbenchStatus_learning")->isChecked());
    // This takes the delete path, where the click before it took the update path; both must leave
    // "learning" shown.
    view->findChild<QAbstractButton*>("workbenchStatus_none")->click();
    EXPECT_EQ(view->statusGet(), "learning");

    // Encounters show as the badge.
    store->recordEncounters({"G26", "G26", "G26"});
    view->select("G26");
    EXPECT_TRUE(view->badge()->isVisibleTo(view));
    EXPECT_EQ(view->badge()->text(), "read 3×");
    view->select("G2316");
    EXPECT_FALSE(view->badge()->isVisibleTo(view));
}

TEST_F(WorkbenchTest, PercentTextAndCoverage) {
    // Halves round up: 1 of 8 is 12.5 and gives 13%, and 1 of 200 is 0.5 and gives 1%. A total of
    // zero gives 0% without dividing.
    const struct {
        std::int64_t count, total;
        const char* text;
    } cases[] = {{1, 3, "33%"}, {1, 8, "13%"}, {2, 8, "25%"}, {7, 7, "100%"},
                 {0, 5, "0%"},  {0, 0, "0%"},  {1, 200, "1%"}};
    for (const auto& c : cases) EXPECT_EQ(WorkbenchTabView::percentText(c.count, c.total), c.text);

    // The reader is moved to Romans before the tab is shown, because an unpinned coverage panel
    // takes its book from the reader.
    controller->navigator().navigate(45, 1, 1, false);
    stores->vocab()->recordEncounters({"G25"});
    stores->vocab()->setStatus("G26", corpus::VocabStore::Status::known);
    // Romans has the lemmas G25, G26 and G9060. G25 and G9060 were encountered, 2 of 3 or 67%, and
    // G26 is known, 1 of 3 or 33%. Being marked known does not make G26 count as encountered.
    WorkbenchTabView* view = showTab();
    EXPECT_EQ(view->coverageBookButton()->text(), "Romans");
    // Reading Romans 1 met G9060 as well.
    EXPECT_EQ(view->coverageTexts(), (QStringList{"3 lemmas", "encountered 2 (67%)", "known 1 (33%)"}));
    EXPECT_EQ(view->coveragePanel()->accessibleName(), "Vocabulary coverage for Romans");
    EXPECT_EQ(view->coverageMenu()->actions().first()->text(), "✓ Follow the Reader");

    // Pinned by number, signed or not; letters and numbers too large are no number and follow the
    // reader; a number naming no book follows it too, with nothing marked.
    const struct {
        QString value;
        QString book;
        // Whether the menu marks the follow entry. This is separate from the book shown: 99 shows
        // Romans like an unpinned tab, yet the mark is missing.
        bool follows;
    } pins[] = {{"+1", "Genesis", false}, {"43", "John", false},
                {"abc", "Romans", true},  {"99999999999999999999", "Romans", true},
                {"99", "Romans", false},  {"", "Romans", true}};
    for (const auto& p : pins) {
        // The pin lives in the tab's state as text, so it is written through the controller and
        // reaches the panel only with the refresh that settle() waits for.
        controller->setTabState(view->tabID(), "vocabBook", p.value);
        settle();
        EXPECT_EQ(view->coverageBookButton()->text(), p.book) << p.value.toStdString();
        EXPECT_EQ(view->coverageMenu()->actions().first()->text() == "✓ Follow the Reader", p.follows)
            << p.value.toStdString();
    }
    // The word "lemmas" is fixed, so a single one reads "1 lemmas".
    view->chooseCoverageBook(1);
    settle();
    EXPECT_EQ(view->coverageTexts(), (QStringList{"1 lemmas", "encountered 0 (0%)", "known 0 (0%)"}));
    bool marked = false;
    for (QAction* a : view->coverageMenu()->actions()) marked = marked || a->text() == "✓ Genesis";
    EXPECT_TRUE(marked);
    view->chooseCoverageBook(40);  // Matthew: no lemmas
    settle();
    // With no lemmas there is nothing to take a share of, so the two percentage lines are left
    // out.
    EXPECT_EQ(view->coverageTexts(), QStringList{"0 lemmas"});
    view->followReaderAction();
    settle();
    EXPECT_EQ(view->coverageBookButton()->text(), "Romans");
}

TEST_F(WorkbenchTest, CoverageFollowsAStatusChosenInThePicker) {
    controller->navigator().navigate(45, 1, 1, false);
    WorkbenchTabView* view = showTab(QString("G26"));
    // The list may hold a single line, so its size is checked before the third text is read.
    ASSERT_EQ(view->coverageTexts().size(), 3);
    EXPECT_EQ(view->coverageTexts()[2], "known 0 (0%)");
    // The reader's click, not a write behind the view's back: the panel answers at once.
    view->findChild<QAbstractButton*>("workbenchStatus_known")->click();
    EXPECT_EQ(view->coverageTexts()[2], "known 1 (33%)");
    view->findChild<QAbstractButton*>("workbenchStatus_none")->click();
    EXPECT_EQ(view->coverageTexts()[2], "known 0 (0%)");
}

TEST_F(WorkbenchTest, LexiconLinesTakeTheirOwnDirectionAndHebrewItsFace) {
    // A lexicon article shaped like the real one: English lines that open with a Hebrew headword,
    // and one line that is Hebrew alone.
    testsupport::runSQL(resources.path() + "/strongs.sqlite",
                        "INSERT INTO entries VALUES ('H1044', 'בֵּית עֵקֶד', 'Bêyth ʻÊqed', '', "
                        "'house of binding', 'n-pr-loc', 'heb');"
                        "INSERT INTO lexicon VALUES ('H1044', 'Brown-Driver-Briggs Hebrew Lexicon', "
                        "'בֵּית־עֵקֶד n.pr.loc. between Jezreel and Samaria\n\n"
                        "בֵּית עֵקֶד הָרֹעִים\n\n1. *trans.* shepherds'' house of binding');");
    // The tab is opened only after the article has been added, so the view finds it on its first
    // load.
    WorkbenchTabView* view = showTab(QString("H1044"));
    auto* article = view->findChild<QTextEdit*>("workbenchArticle");
    ASSERT_NE(article, nullptr);
    QTextDocument* document = article->document();
    QStringList directions;
    // Collects the direction of the text lines, passing over blank blocks. The first line begins
    // with Hebrew but is mostly English and must stay left to right; going by its first strong
    // letter would turn it around.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (!block.text().trimmed().isEmpty())
            directions << QString(block.blockFormat().layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr");
    EXPECT_EQ(directions, (QStringList{"ltr", "rtl", "ltr"}));

    // Every Hebrew run is set in the Hebrew face, so no mark falls back to a box.
    const std::optional<QString> hebrew = DodozadAre::Fonts::hebrewFamily();
    // Only the font checks below are skipped without the face; the directions above have been
    // checked by then.
    if (!hebrew) GTEST_SKIP() << "the Hebrew face (fonts-sil-ezra) is not installed";
    const QTextBlock first = document->begin();
    // A fragment is a run of text in one format, so the first fragment of the first block is the
    // Hebrew headword.
    const QTextCharFormat headword = first.begin().fragment().charFormat();
    EXPECT_TRUE(headword.fontFamilies().toStringList().contains(*hebrew));
    const QFontMetrics metrics{QFont(*hebrew)};
    // Hebrew letters, points and the maqaf each fit in one UTF-16 unit, so going through the
    // string by QChar tests whole characters.
    for (const QChar c : QString("בֵּית־עֵקֶד")) EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << int(c.unicode());
}

TEST_F(WorkbenchTest, WordNotesAreNamedCleanlyListFilteredReferencesAndReopen) {
    WorkbenchTabView* view = showTab(QString("G9000"));
    // The title comes from the transliteration: chílioi/ágē loses its accents and the slash
    // becomes a hyphen, so the name cannot be read as a folder path.
    EXPECT_EQ(view->wordNoteTitle(), "chilioi-age (G9000)");
    EXPECT_TRUE(view->wordNoteButton()->isEnabled());
    EXPECT_EQ(view->wordNoteButton()->text(), "Word Note");
    EXPECT_EQ(view->wordNoteButton()->toolTip(),
              "Create a study note for this word in " + vault->notesFolder() + "/Words");
    // The note takes its references from the rows loaded at the time of the click, so the filter
    // has to be set first.
    view->reloadOccurrences(45);
    view->wordNoteButton()->click();
    const auto path = vault->existingNotePath(QString("Words"), "chilioi-age (G9000)");
    ASSERT_TRUE(path);
    const QString text = *vault->noteText(*path);
    // The closing brackets matter: a bare "Romans 1:1" would also be found in Romans 1:10.
    EXPECT_TRUE(text.contains("## Occurrences\n\n- [[Romans 1:1]]\n"));
    EXPECT_TRUE(text.contains("- [[Romans 1:8]]"));
    // 60 rows are loaded, but the note's list ends with the eighth.
    EXPECT_FALSE(text.contains("Romans 1:9"));
    EXPECT_FALSE(text.contains("Genesis"));
    settle();
    // The click does not only write the note, it also opens it.
    EXPECT_EQ(controller->lastNoteRelPath(), path);
    // Back to the workbench: the note exists now.
    controller->opener().openWorkbench("G9000");
    settle();
    // The view is fetched again because another tab body was opened in between, and the old
    // pointer may no longer be valid.
    auto* again = qobject_cast<WorkbenchTabView*>(PanesTest::view(shown)->body());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->wordNoteButton()->text(), "Open Word Note");
    EXPECT_EQ(again->wordNoteButton()->toolTip(), "Open the study note for this word");
    // The file is removed directly, not through the vault or the view. A refresh with an unchanged
    // pane and tab must still look for the note again and offer to create it.
    QFile::remove(vaultDir.path() + "/" + *path);
    again->refresh(PanesTest::view(shown)->pane(), *PanesTest::view(shown)->pane().activeTabDescriptor());
    EXPECT_EQ(again->wordNoteButton()->text(), "Word Note");

    // An entry with no loaded occurrences: no "Occurrences" section.
    again->select("H157");
    again->wordNoteButton()->click();
    const auto plain = vault->existingNotePath(QString("Words"), again->wordNoteTitle());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(vault->noteText(*plain)->contains("Occurrences"));
}

// Runs the same setup with the vault model left unopened, so a word note has nowhere to be
// written.
struct NoVaultWorkbenchTest : WorkbenchTest {
    bool withVault() const override { return false; }
};

TEST_F(NoVaultWorkbenchTest, WordNoteButtonIsDisabled) {
    WorkbenchTabView* view = showTab(QString("G25"));
    // The entry itself loads as usual; only the button depends on an open vault.
    EXPECT_FALSE(view->wordNoteButton()->isEnabled());
}

}  // namespace
}  // namespace panestest
