/*
 * Exports notes to PDF and checks the written files from outside, through poppler's command-line
 * tools: one gives the page count, one the text of a page, one an image of it. Tests on the
 * fixture get a temporary folder of their own and are skipped when the build has no poppler; the
 * others need none of its tools. Three ways into the export are covered: the direct call that
 * throws on failure, the job that runs on its thread and reports by signals, and the render that
 * takes a stop flag. Cancelled and refused exports are also checked for leaving no file.
 */
#include "EditorTestSupport.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/NotePDF.h"
#include "VaultKitEditor/NotePDFExport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

using namespace VaultKit;

namespace {

// Runs a poppler tool and returns its standard output.
QString run(const QString& program, const QStringList& arguments) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
    // tool that fails marks the test failed, and the caller still gets whatever output there was.
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << QString::fromUtf8(process.readAllStandardError()).toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the number after the "Pages:" label: `mid(6)` skips the label's six characters and
// `trimmed` the padding, so "Pages:     3" gives 3. Without such a line the answer is -1, which no
// expected count matches.
int pageCount(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of one page, lines trimmed, empty lines dropped.
QStringList pageLines(const QString& pdf, int page) {
    // The same number as first and last page limits the text to that page, and the closing "-"
    // sends it to standard output, where `run` picks it up. `-layout` keeps the lines placed as on
    // the page, so the title comes first and the page number last.
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    QStringList lines;
    // Trimming also removes the form feed that pdftotext puts after a page; left in, it would
    // count as the last line in place of the page number.
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
    return lines;
}

// GoogleTest builds a new fixture for each test, so file names need only be unique within one
// test. A skip in `SetUp` keeps the test's body from running.
class NotePDFTest : public ::testing::Test {
protected:
    void SetUp() override {
        editortest::useBuiltResources();
#ifndef TOVRAMERE_HAVE_POPPLER
        GTEST_SKIP() << "poppler-utils not installed (scripts/install-deps.sh)";
#endif
    }
    // Deleted with all its contents when the fixture goes, so a file meant to be looked at later
    // has to be written elsewhere.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
};

}  // namespace

TEST_F(NotePDFTest, EmptyNoteIsOnePageWithTitleAndNumber) {
    const QString pdf = path(QStringLiteral("empty.pdf"));
    NotePDF::exportPDF(QString(), QStringLiteral("Empty Note"), pdf, std::nullopt, 14);
    EXPECT_EQ(pageCount(pdf), 1);
    const QStringList lines = pageLines(pdf, 1);
    // The whole list is compared, so any stray line of text on the page fails the test too.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Empty Note"), QStringLiteral("1")}));
}

TEST_F(NotePDFTest, UntitledNoteCarriesOnlyNumbers) {
    const QString pdf = path(QStringLiteral("untitled.pdf"));
    NotePDF::exportPDF(QStringLiteral("Body"), QString(), pdf, std::nullopt, 14);
    EXPECT_EQ(pageLines(pdf, 1), (QStringList{QStringLiteral("Body"), QStringLiteral("1")}));
}

TEST_F(NotePDFTest, LongNoteHasNumberedTitledPagesInOrder) {
    QStringList paragraphs;
    // One paragraph a line, numbered from 1, so that the text read back shows by itself what was
    // lost, repeated or moved.
    for (int i = 1; i <= 160; ++i) paragraphs.append(QStringLiteral("Paragraph %1 of the long note.").arg(i));
    const QString pdf = path(QStringLiteral("long.pdf"));
    NotePDF::exportPDF(paragraphs.join(u'\n'), QStringLiteral("Long Study"), pdf, std::nullopt, 14);
    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 3);
    int lastParagraph = 0;
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = pageLines(pdf, page);
        // Title, at least one paragraph and page number. It must hold before the slice below,
        // which takes the lines between the first and the last: with 5 lines, `mid(1, 3)`.
        ASSERT_GE(lines.size(), 3) << page;
        EXPECT_EQ(lines.first(), QStringLiteral("Long Study")) << page;
        EXPECT_EQ(lines.last(), QString::number(page)) << page;
        for (const QString& line : lines.mid(1, lines.size() - 2)) {
            // The second word: "Paragraph 7 of the long note." gives 7. A line with no number
            // there gives 0 and fails the comparison.
            const int number = line.section(u' ', 1, 1).toInt();
            EXPECT_EQ(number, lastParagraph + 1)
                << "no line lost or repeated at a page break: " << line.toStdString();
            // Takes the number read, not the one expected, so a gap is reported once: after 12, a
            // 14 fails, and then 15 is expected.
            lastParagraph = number;
        }
    }
    // Paragraphs missing from the end leave no gap for the loop to notice; only this check finds
    // them.
    EXPECT_EQ(lastParagraph, 160);
}

TEST_F(NotePDFTest, MarkupIsConcealedAndPageOneIsKept) {
    const QString pdf = path(QStringLiteral("rich.pdf"));
    NotePDF::exportPDF(editortest::richNote(), QStringLiteral("Romans 8 Study"), pdf, std::nullopt, 14);
    const QString text = pageLines(pdf, 1).join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("no condemnation")));
    EXPECT_FALSE(text.contains(QStringLiteral("**")));
    EXPECT_FALSE(text.contains(QStringLiteral("[[")));
    EXPECT_FALSE(text.contains(QStringLiteral("tags:"))) << "front matter hidden";

    // The folder has to exist first, as pdftoppm does not create it.
    QDir().mkpath(testsupport::artifactsDir());
    // Has no extension because pdftoppm adds ".png" itself; with `-singlefile` it adds no page
    // number either, so the name read below is known.
    const QString prefix = testsupport::artifactsDir() + QStringLiteral("/note-pdf-page1");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.height(), page.width()) << "portrait paper";
}

TEST_F(NotePDFTest, TheTextLayerKeepsLetterPairsThatFontsJoin) {
    // The reading fonts join "fi", "fl", "ff" into one glyph; the PDF's text must still read as typed,
    // so the exported note can be searched and copied. In the bundled reading font and the system one.
    for (const std::optional<QString>& family :
         {std::optional<QString>("EB Garamond"), std::optional<QString>()}) {
        const QString pdf = path(QStringLiteral("ligatures.pdf"));
        // Both passes write to the same name. Removing the file first means that the text read is
        // from this pass's font and not left over from the one before.
        QFile::remove(pdf);
        NotePDF::exportPDF(QStringLiteral("The first fluent office affair of the fifth."),
                           QStringLiteral("Fine Study"), pdf, family, 14);
        const QString text = pageLines(pdf, 1).join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("The first fluent office affair of the fifth.")))
            << family.value_or("system").toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Fine Study")));
    }
}

TEST_F(NotePDFTest, CalloutsAndVerseNumbersPrintWithoutTheirMarkers) {
    const QString pdf = path(QStringLiteral("callout.pdf"));
    NotePDF::exportPDF(
        QStringLiteral(
            "Before\n\n> [!note] Keep this\n> The body\n\n> [!verse] John 3:16\n> ^16^ For God so loved"),
        QStringLiteral("Callouts"), pdf, std::nullopt, 14);
    const QString text = pageLines(pdf, 1).join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Keep this"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The body")));
    EXPECT_TRUE(text.contains(QStringLiteral("For God so loved")));
    EXPECT_FALSE(text.contains(QStringLiteral("[!note]")));
    EXPECT_FALSE(text.contains(u'^')) << text.toStdString();

    // The band's rule is drawn at the text's left edge (76 points in, at 72 pixels an inch).
    const QString prefix = dir.path() + QStringLiteral("/callout-page");
    // At 72 pixels an inch a pixel is one PDF point, so the margin in points can be used directly
    // as a pixel column below.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    int ruled = 0;
    for (int y = 0; y < page.height(); ++y) {
        const QColor c = page.pixelColor(int(NotePDF::leftMargin) + 1, y);
        // White paper and black or grey text have a saturation of 0, so only rows with a clearly
        // coloured pixel are counted.
        if (c.saturation() > 80 && c.value() < 250) ++ruled;
    }
    EXPECT_GT(ruled, 10) << "an accent rule beside the callout";
}

TEST_F(NotePDFTest, UnwritableDestinationFailsAndLeavesNoFile) {
    // An ordinary file stands where the destination needs a folder. This fails for any user,
    // whereas a folder without write permission would not stop root.
    QFile blocker(path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString pdf = path(QStringLiteral("file/inside/note.pdf"));  // its folder cannot exist
    try {
        NotePDF::exportPDF(QStringLiteral("text"), QStringLiteral("T"), pdf, std::nullopt, 14);
        FAIL() << "export succeeded";
    } catch (const NotePDF::Failure& failure) {
        EXPECT_EQ(failure.kind, NotePDF::Failure::Kind::couldNotWrite);
        EXPECT_STREQ(failure.what(), "the print operation failed");
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("file")});
}

// A note beyond what can be laid out in reasonable time is refused at once with our sentence, and no
// file is written.
TEST_F(NotePDFTest, ALargeNoteIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString destination = dir.filePath("big.pdf");
    // 5 characters repeated 100,000 times: 500,000 characters and 100,000 links, beyond both
    // limits named in the message.
    const QString bomb = QStringLiteral("[[a]]").repeated(100'000);
    try {
        VaultKit::NotePDF::exportPDF(bomb, "Bomb", destination, std::nullopt, 12);
        FAIL() << "exported";
    } catch (const VaultKit::NotePDF::Failure& failure) {
        EXPECT_STREQ(failure.what(),
                     "This note is too large to export as a PDF (the limit is 256 KB or 5,000 links).");
    }
    EXPECT_FALSE(QFile::exists(destination));
}

TEST(NotePDFNameTest, DefaultFileName) {
    // Only the last extension is replaced ("a.b.md" keeps its "a.b"), the folders before the name
    // are dropped, and a slash at the end is ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"Studies/Romans 8 Study.md", "Romans 8 Study.pdf"},
        {"Notes/a.b.md", "a.b.pdf"},
        {"", "Note.pdf"},
        {"plain", "plain.pdf"},
        {"Folder/", "Folder.pdf"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NotePDF::defaultFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(NotePDFPaperTest, PaperIsAValidSize) {
    const QPageSize paper = NotePDF::paper();
    EXPECT_TRUE(paper.isValid());
    // Wider than both side margins together, or no width would be left for the text.
    EXPECT_GT(paper.size(QPageSize::Point).width(), NotePDF::leftMargin + NotePDF::rightMargin);
}

namespace {

// A long note: several pages, so that a cancel can fall between two of them.
QString longNote() {
    QStringList paragraphs;
    for (int i = 1; i <= 400; ++i) paragraphs.append(QStringLiteral("Paragraph %1 of the long note.").arg(i));
    return paragraphs.join(u'\n');
}

}  // namespace

// On its thread: every page told in order, then the file, the same as the direct export's.
TEST_F(NotePDFTest, AnExportOnItsThreadTellsEachPageAndWritesTheFile) {
    const QString pdf = path(QStringLiteral("threaded.pdf"));
    NotePDFExport job(longNote(), QStringLiteral("Long Study"), pdf, std::nullopt, 14);
    QList<std::pair<int, int>> told;
    // Stays unset until `finished` arrives, so the wait can tell "not finished yet" from "finished
    // with no reason to give", which is success.
    std::optional<QString> failure;
    QObject::connect(&job, &NotePDFExport::progressed, [&](int done, int pages) {
        told.append({done, pages});
    });
    QObject::connect(&job, &NotePDFExport::finished, [&](const QString& why) { failure = why; });
    job.start();
    EXPECT_TRUE(job.isRunning());
    ASSERT_TRUE(testsupport::waitUntil([&] { return failure.has_value(); }, 60000));
    EXPECT_EQ(*failure, QString());
    EXPECT_FALSE(job.isRunning());
    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 3);
    ASSERT_EQ(told.size(), pages);
    // With three pages: (1, 3), (2, 3), (3, 3). The total is already right when the first page is
    // told.
    for (int i = 0; i < pages; ++i) EXPECT_EQ(told[i], std::pair(i + 1, pages));
    EXPECT_EQ(pageLines(pdf, pages).last(), QString::number(pages));
}

// Cancelled, or going away while it runs: nothing is written, and after the destruction nothing
// more is said.
TEST_F(NotePDFTest, ACancelledExportWritesNothing) {
    const QString pdf = path(QStringLiteral("cancelled.pdf"));
    {
        NotePDFExport job(longNote(), QStringLiteral("Long Study"), pdf, std::nullopt, 14);
        bool cancelled = false, finished = false;
        QObject::connect(&job, &NotePDFExport::cancelled, [&] { cancelled = true; });
        QObject::connect(&job, &NotePDFExport::finished, [&] { finished = true; });
        // Cancelled before it starts: the request must outlast `start`, and the job must still
        // report its end by a signal.
        job.cancel();
        job.start();
        // Waits for either signal, so a wrong outcome fails at the checks below instead of running
        // into the time limit.
        ASSERT_TRUE(testsupport::waitUntil([&] { return cancelled || finished; }, 60000));
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(finished);
        EXPECT_FALSE(job.isRunning());
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    // Declared outside the block because the lambdas hold a reference to it and it is read after
    // the job is gone.
    bool said = false;
    {
        auto job = std::make_unique<NotePDFExport>(longNote(), QStringLiteral("T"), pdf, std::nullopt, 14);
        QObject::connect(job.get(), &NotePDFExport::finished, [&] { said = true; });
        QObject::connect(job.get(), &NotePDFExport::cancelled, [&] { said = true; });
        job->start();
        job.reset();  // waits for the worker to stop
    }
    // Delivers anything still queued for this thread; without it a late signal would go unseen and
    // the check below would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(said);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Asked to stop between two pages: the render ends there.
TEST(NotePDFRenderTest, ARenderAskedToStopEndsAtTheNextPage) {
    // Not on the fixture, so the resources are set up here.
    editortest::useBuiltResources();
    std::atomic<bool> stop = false;
    int told = 0;
    EXPECT_THROW(
        NotePDF::render(longNote(), QStringLiteral("T"), std::nullopt, 14, QPageSize(QPageSize::A4), &stop,
                        [&](int done, int pages) {
                            told = done;
                            EXPECT_GT(pages, 2);
                            // Set from inside the first page's callback, so the render must see it
                            // before telling a second page: `told` stays 1. More than two pages
                            // ensures that there was work left to stop.
                            stop = true;
                        }),
        NotePDF::Cancelled);
    EXPECT_EQ(told, 1);
}

namespace {

// The note the slowest exports are made of: every line a link and a reference, styled line by line.
QString linkedNote(int lines) {
    QString text = QStringLiteral("# A long study\n\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("- [[Note %1]] on John %2:%3, a word about it.\n")
                    .arg(i)
                    .arg(i % 21 + 1)
                    .arg(i % 25 + 1);
    return text;
}

}  // namespace

// Asked to stop while it styles, the highlighter ends without styling the lines it had not reached,
// and leaves the document whole (it takes an edit as any document does).
TEST(NotePDFRenderTest, StylingAskedToStopEndsWithoutStylingTheRest) {
    editortest::useBuiltResources();
    const MarkdownHighlighter highlighter(ReferenceParser(), 12, std::nullopt, 1.0);
    struct Case {
        bool stop;
        bool stopped;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.stop);
        QTextDocument document;
        document.setPlainText(linkedNote(600));
        // Set before the styling begins, so in the stopped case not even one block may be
        // restyled.
        const std::atomic<bool> stop = c.stop;
        const auto outcome = highlighter.highlight(document, std::nullopt, EditorPalette::light(),
                                                   MarkdownHighlighter::Shapes::ownStep, &stop);
        EXPECT_EQ(outcome.stopped, c.stopped);
        if (c.stopped)
            EXPECT_EQ(outcome.restyledBlocks, 0);
        else
            EXPECT_GE(outcome.restyledBlocks, 600);
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("more"));
        EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("more")));
    }
}

// Cancelled while it styles and lays out a long note: it ends before drawing any page, says it was
// cancelled (never finished), and leaves no file.
TEST_F(NotePDFTest, AnExportCancelledWhileStylingEndsBeforeAnyPageAndWritesNothing) {
    const QString pdf = path(QStringLiteral("stopped.pdf"));
    // Just under the 5,000 links at which an export is refused, and at no more than 48 characters
    // a line about 240,000 in all, under 256 KB too. A refused note would never reach the styling
    // that is to be cancelled.
    NotePDFExport job(linkedNote(4990), QStringLiteral("A long study"), pdf, std::nullopt, 12);
    int pagesTold = 0;
    bool cancelled = false, finished = false;
    QObject::connect(&job, &NotePDFExport::progressed, [&] { ++pagesTold; });
    QObject::connect(&job, &NotePDFExport::cancelled, [&] { cancelled = true; });
    QObject::connect(&job, &NotePDFExport::finished, [&] { finished = true; });
    job.start();
    job.cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return cancelled || finished; }, 60000));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(finished);
    EXPECT_EQ(pagesTold, 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Hidden files are listed too, so a temporary file with a dotted name would also be found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
