/*
 * Checks the markdown report of the summarize probe, first as the text of single sections and the
 * header, then as whole runs against an absent model server and a loopback one. In a run the probe
 * is started, the fake process fires its timers, and the test waits for the exit status before it
 * reads the report and the error lines. The server address and the model name travel through the
 * shared settings, so they have to be set before the probe starts.
 */
#include "capture/ResearchProbeFixture.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using app::ResearchProbe;
using desk::Summarize;
using probetest::ProbeTest;

namespace {

// The stretch from "so loved the world" to the end comes back word for word in the second sentence
// of the draft below. That is more than six consecutive words, so the sentence is dropped although
// it cites [1].
const Summarize::Row john{1, "John 3:16", "For God so loved the world, that he gave his only begotten Son",
                          43003016, true};
const Summarize::Row henry{2, "Matthew Henry on John 3:16", "God's love is the spring of our salvation",
                           43003016, false};

// The expected tail of a section with a draft: the model's reply unchanged, with its citation
// numbers and the dropped sentences still in it. A failed draft has no such tail.
QString rawDetails(const QString& raw) {
    return "\n\n<details><summary>raw model output</summary>\n\n" + raw + "\n\n</details>\n";
}

}  // namespace

TEST(SummarizeProbeReport, SectionsAreExact) {
    // One sentence for each fate: the first cites both rows and is kept, the second cites a row
    // but repeats it, the third cites nothing. In the kept sentence the numbers [1][2] turn into
    // the labels of those rows.
    const QString raw =
        "God gave his Son out of love [1][2]. He so loved the world, that he gave his only begotten Son [1]. "
        "Love is the root of it.";
    // Only one row is given, so [7] points at nothing. The citation is removed first, which leaves
    // a sentence without one, and it is listed as "Nothing cites." under no citation.
    const QString none = "Nothing cites [7]. Nor this.";
    const struct {
        const char* what;
        QList<Summarize::Row> rows;
        // Holds either what validate returned or a Failure, so one table covers both the draft and
        // the failed form of a section. The seconds show one decimal: 1.26 reads 1.3 s and 0.04
        // reads 0.0 s.
        Summarize::Result result;
        QString section;
    } cases[] = {
        {"kept, no citation and quoting",
         {john, henry},
         Summarize::validate(raw, {john, henry}, "llama3.1", 1.26),
         "\n## 3. why\n\nRows given: [1] John 3:16 · [2] Matthew Henry on John 3:16\n\n**Draft** (1.3 s)\n\n"
         "> God gave his Son out of love. [John 3:16] [Matthew Henry on John 3:16]\n"
         "\n- dropped, no citation: Love is the root of it."
         "\n- dropped, quotes a row: He so loved the world, that he gave his only begotten Son." +
             rawDetails(raw)},
        {"nothing survived",
         {john},
         Summarize::validate(none, {john}, "llama3.1", 0.04),
         "\n## 3. why\n\nRows given: [1] John 3:16\n\n**Draft** (0.0 s)\n\n> (nothing survived validation)\n"
         "\n- dropped, no citation: Nothing cites.\n- dropped, no citation: Nor this." +
             rawDetails(none)},
        {"no rows, server absent",
         {},
         Summarize::Failure{},
         "\n## 3. why\n\nRows given: \n\n**Failed:** The language-model server isn't running on this "
         "computer.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchProbe::summarizeSection(3, "why", c.rows, c.result), c.section) << c.what;

    const QString header =
        ResearchProbe::summarizeHeader("mistral", QDateTime(QDate(2026, 12, 16), QTime(19, 30)));
    EXPECT_TRUE(header.startsWith("# Summarize probe · mistral · ")) << header.toStdString();
    // Only the year and the minute are looked for, which holds for 19:30 as well as for a
    // twelve-hour 7:30.
    EXPECT_TRUE(header.contains("2026") && header.contains("30")) << header.toStdString();
    EXPECT_FALSE(header.contains(":00\n")) << "no seconds";
    EXPECT_TRUE(
        header.endsWith("\n\nEach draft was written by the model over the rows Research found, then "
                        "validated: a sentence with no citation is dropped, a citation to a row it wasn't "
                        "given is dropped, a sentence repeating six consecutive words of a row is "
                        "dropped. Verses are shown by reference only; the app renders the text.\n"));
    // The two runs below rely on this number for their failures, requests and error lines.
    EXPECT_EQ(ResearchProbe::summarizeQuestions().size(), 20);
}

TEST_F(ProbeTest, SummarizeWithTheModelServerAbsent) {
    makeDesk();
    // A port nothing listens on: every draft fails at once.
    platform::Settings::standard().setValue("summarizeServer", "http://127.0.0.1:9");
    // The folder is deleted when this object goes out of scope, so it has to live until the report
    // has been read.
    QTemporaryDir out;
    const QString path = out.path() + "/summary.md";
    ResearchProbe& probe = makeProbe({"-summarizeProbe", path});
    ASSERT_TRUE(probe.start());
    process.runTimers();
    // Firing the timers only sets the drafts going. Their network answers arrive later, so the
    // test waits for the exit status rather than reading the report at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return process.exitStatus.has_value(); }, 60000));
    // A failed draft is something to report, not a failure of the run, so the status is still 0.
    EXPECT_EQ(process.exitStatus, 0);
    const QString report = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(report.startsWith("# Summarize probe · llama3.1 · ")) << report.left(200).toStdString();
    EXPECT_EQ(report.count("**Failed:** The language-model server isn't running on this computer.\n"), 20);
    EXPECT_TRUE(report.contains("\n## 1. how do I deal with anxiety and worry\n\nRows given: [1] "));
    EXPECT_TRUE(report.contains("\n## 20. God's love for the whole world giving his son\n\n"));
    // Failed drafts count neither as kept nor as dropped, and the average stays 0.0 s when there
    // is no draft to average.
    EXPECT_TRUE(
        report.endsWith("\n---\n20 questions · 0 sentences kept · 0 dropped for no citation · 0 dropped "
                        "for quoting a row · 0.0 s per draft\n"));
    // A second copy with the same file name goes to the temporary folder.
    EXPECT_EQ(readFile(temporaryFile("summary.md")), report.toUtf8());
    ASSERT_EQ(process.err.size(), 20);
    EXPECT_EQ(process.err.first(),
              "summarize 1 failed: The language-model server isn't running on this computer.");
    EXPECT_TRUE(process.err.last().startsWith("summarize 20 failed: "));
}

TEST_F(ProbeTest, SummarizeWithALoopbackModel) {
    makeDesk();
    QTemporaryDir out;
    const QString path = out.path() + "/summary.md";
    ResearchProbe& probe = makeProbe({"-summarizeProbe", path});
    // The rows of the first question, to make one reply sentence quote a row there.
    const QString first = ResearchProbe::summarizeQuestions().first();
    // Built with the probe's own name lookups, so that the labels and texts used here equal those
    // in the report.
    const auto rows = Summarize::rows(
        stores->research(first, reader->store(), {}), [&](std::int64_t book) { return probe.bookName(book); },
        [&](const QString& id) { return probe.commentatorName(id); });
    ASSERT_FALSE(rows.isEmpty());
    const QStringList words = Summarize::words(rows.first().text);
    // With fewer than six words, the sentence built below would not be long enough to count as a
    // quotation.
    ASSERT_GE(words.size(), 6);
    const QString quoting = QStringList(words.mid(0, 6)).join(' ') + " indeed [1].";
    // The loopback server gives this same reply to every question. The third sentence is certain
    // to be dropped only for the first question, whose row it quotes.
    const QString content = "The rows speak of care [1]. Nothing here is cited. " + quoting;

    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    testsupport::LoopbackHttpServer::Reply reply;
    reply.contentType = "application/json";
    reply.body =
        QJsonDocument(QJsonObject{{"message", QJsonObject{{"role", "assistant"}, {"content", content}}}})
            .toJson(QJsonDocument::Compact);
    server.setReply("/api/chat", reply);
    // The address can be stored only now, because it comes from the server that is already
    // listening.
    platform::Settings::standard().setValue("summarizeServer", server.url("").toString());
    platform::Settings::standard().setValue("summarizeModel", "tiny");

    probe.start();
    process.runTimers();
    ASSERT_TRUE(testsupport::waitUntil([&] { return process.exitStatus.has_value(); }, 60000));
    EXPECT_EQ(server.requestCount("/api/chat"), 20);
    EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body).object().value("model").toString(), "tiny");

    const QString report = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(report.startsWith("# Summarize probe · tiny · "));
    EXPECT_EQ(report.count("**Draft** ("), 20);
    EXPECT_FALSE(report.contains("**Failed:**"));
    // The first question: its first row cited by label, the uncited and the quoting sentences dropped.
    const QString section = report.section("\n## 2. ", 0, 0);
    EXPECT_TRUE(section.contains("\n> The rows speak of care. [" + rows.first().label + "]\n"))
        << section.toStdString();
    EXPECT_TRUE(section.contains("\n- dropped, no citation: Nothing here is cited."));
    // A dropped sentence is listed without its citation number, so " [1]" is taken out of the
    // expected text too.
    EXPECT_TRUE(section.contains("\n- dropped, quotes a row: " + QString(quoting).replace(" [1]", "")));
    EXPECT_TRUE(section.contains(rawDetails(content)));

    // The totals add up what the sections show, over twenty questions.
    const int kept =
        static_cast<int>(report.count("\n> ") - report.count("\n> (nothing survived validation)"));
    // The kept count above takes one quote line for each kept sentence and subtracts the
    // placeholder lines, which start with the same "> ". The two dropped counts need no such
    // correction.
    const int noCitation = static_cast<int>(report.count("\n- dropped, no citation: "));
    const int quotingCount = static_cast<int>(report.count("\n- dropped, quotes a row: "));
    // Without these two checks the totals could agree merely by all being zero.
    EXPECT_GE(kept, 1);
    EXPECT_GE(quotingCount, 1);
    // The counts are filled in exactly, while the average time is left as a pattern because it is
    // measured.
    const QRegularExpression totals(
        QString(
            "\n---\n20 questions · %1 sentences kept · %2 dropped for no citation · %3 dropped for quoting a "
            "row · \\d+\\.\\d s per draft\n$")
            .arg(kept)
            .arg(noCitation)
            .arg(quotingCount));
    EXPECT_TRUE(totals.match(report).hasMatch()) << report.right(300).toStdString();
    ASSERT_EQ(process.err.size(), 20);
    // The progress line adds both reasons for dropping into one number: one uncited and one
    // quoting sentence make 2.
    EXPECT_TRUE(
        QRegularExpression("^summarize 1/20: 1 kept, 2 dropped, 0 s$").match(process.err.first()).hasMatch())
        << process.err.first().toStdString();
}
