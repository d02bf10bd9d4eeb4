/*
 * Checks the research probe inside the test program, with a fake process that supplies the
 * arguments and records output, timers, clock and exit status. Flag reading and quoting are tested
 * on their own, then handmade results go through researchReport and are compared line by line,
 * then whole runs are made. In those, makeDesk comes first because the probe works on the stores
 * it sets up. The last tests follow the wait for the indexes on the fake clock, without real
 * seconds passing.
 */
#include "capture/ResearchProbeFixture.h"
#include "semantic/SemanticSearch.h"

#include <QRegularExpression>

using app::ResearchProbe;
using Mode = ResearchProbe::Mode;
using probetest::FakeProcess;
using probetest::ProbeTest;

TEST(ResearchProbeFlags, ValuesAndTheModeTheyChoose) {
    const struct {
        QStringList arguments;
        Mode mode;
        // The query is read independently of the mode, so a summarize run still expects "grace"
        // here.
        std::optional<QString> query;
    } cases[] = {
        {{}, Mode::none, std::nullopt},
        // A valued flag as the last argument has no value.
        {{"-researchProbe"}, Mode::none, std::nullopt},
        {{"-summarizeProbe"}, Mode::none, std::nullopt},
        {{"-researchProbe", "shepherd"}, Mode::research, "shepherd"},
        // The value after the first occurrence counts.
        {{"-researchProbe", "grace", "-researchProbe", "faith"}, Mode::research, "grace"},
        {{"-researchProbe", "-researchProbeOut"}, Mode::research, "-researchProbeOut"},
        // The summarize probe wins over the research probe …
        {{"-researchProbe", "grace", "-summarizeProbe", "r.md"}, Mode::summarize, "grace"},
        // … and over an image without a query.
        {{"-researchShot", "x.png", "-summarizeProbe", "r.md"}, Mode::summarize, std::nullopt},
        {{"-researchShot", "x.png"}, Mode::none, std::nullopt},
        {{"-researchShot", "x.png", "-researchProbe"}, Mode::none, std::nullopt},
        // Image and query: the screenshot run, whatever else is given.
        {{"-summarizeProbe", "r.md", "-researchShot", "x.png", "-researchProbe", "grace"},
         Mode::researchShot,
         "grace"},
    };
    for (const auto& c : cases) {
        FakeProcess process;
        // No controller is needed: start() only looks at the arguments and asks for a timer, and
        // the timers are never fired in this test.
        ResearchProbe probe(nullptr, process.environment(c.arguments));
        // The flag readers expect the program path as the first element and skip it, as in a real
        // argument list.
        const QStringList args = QStringList{"tovramere-study"} + c.arguments;
        EXPECT_EQ(ResearchProbe::chosenMode(args), c.mode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(ResearchProbe::researchProbeArgument(args), c.query);
        // One start, 3 s after launch, only for a mode.
        EXPECT_EQ(probe.start(), c.mode != Mode::none);
        EXPECT_EQ(process.delays, c.mode == Mode::none ? QList<int>{} : QList<int>{3000});
    }
    // The program path is never a flag's value.
    EXPECT_EQ(ResearchProbe::probeOutArgument({"-researchProbeOut"}), std::nullopt);
    // A value with a space stays one value, since the arguments are already split.
    EXPECT_EQ(ResearchProbe::summarizeProbeArgument({"x", "-summarizeProbe", "a b.md"}), "a b.md");
    EXPECT_EQ(ResearchProbe::researchShotArgument({"x", "-researchShot", "s.png", "-researchShot", "t.png"}),
              "s.png");
}

TEST(ResearchProbeFlags, TheQueryIsWrittenAsAQuotedLiteral) {
    EXPECT_EQ(ResearchProbe::quoted("shepherd"), "\"shepherd\"");
    // Quotes and backslashes each get a backslash in front, so the end of the literal stays
    // unambiguous.
    EXPECT_EQ(ResearchProbe::quoted("say \"amen\" \\ now"), "\"say \\\"amen\\\" \\\\ now\"");
    EXPECT_EQ(ResearchProbe::quoted("a\tb\nc\x01"), "\"a\\tb\\nc\\u{1}\"");
    // Characters outside ASCII are left as they are.
    EXPECT_EQ(ResearchProbe::quoted(QString::fromUtf8("Strong’s")), QString::fromUtf8("\"Strong’s\""));
}

TEST_F(ProbeTest, ReportLinesAreExact) {
    makeDesk();
    ResearchProbe& probe = makeProbe({"-researchProbe", "shepherd"});
    desk::ResearchResults full;
    // A verse id is book × 1000000 + chapter × 1000 + verse, so 43003016 is book 43, chapter 3,
    // verse 16. Four verses are given because the line counts all of them but samples only the
    // first three, in the order given.
    full.verses = {{19023001, 19, 23, 1, "The LORD is my shepherd; I shall not want."},
                   {43003016, 43, 3, 16, "For God so loved the world"},
                   {1001001, 1, 1, 1, "In the beginning"},
                   {66022021, 66, 22, 21, "The grace"}};
    // Book 99 has no name and is shown as "?". The number on a thread line is that of the verses
    // listed, not the topic's own count: "Shepherds" says 3 here but prints 1, and "Flock" says 1
    // but prints 0.
    full.threads = {{{"t1", "Shepherds", 3}, {{99001001, 99, 1, 1, "?"}}}, {{"t2", "Flock", 1}, {}}};
    // The sample names the source and the first verse of the range, so verses 1 to 10 appear as
    // 3:1. An empty excerpt makes no difference to the line.
    full.commentary = {{3, "mhcc", 43, 3, 1, 10, "Nicodemus came by night."},
                       {10, "tdavid", 19, 23, 1, 6, ""}};
    full.dictionary = {{1, "easton", "shepherd", "Shepherd", "…"},
                       {2, "webster", "shepherd", "Shepherd", "…"}};
    full.lexicon = {{"H7462", QString::fromUtf8("רָעָה"), "ra`ah", "", "", "", "heb"}};
    // Four people for a sample of three, as with the verses: Amos is counted but not named.
    for (const auto& [id, name] : {std::pair{1, "David"}, {2, "Abel"}, {3, "Moses"}, {4, "Amos"}}) {
        corpus::Person person;
        person.id = id;
        person.name = name;
        full.people.append(person);
    }
    full.places = {{5, "Bethlehem", 31.7, 35.2}};
    full.topics = {{"t1", "Shepherds", 3}};
    full.library = {{1, "pilgrim", 7, "", "The Shepherd Boy", "…"}};
    // Notes are only counted; their line has no sample.
    full.notes = {{1, "Flock", "Flock.md", "…"}, {2, "Psalm 23", "Psalm 23.md", "…"}};
    full.commentaryIndexed = false;
    full.semantic = desk::ResearchResults::Semantic::on;

    QStringList emitted;
    // The callback gets each line and the same lines are returned as a list, so both are compared
    // with one expectation.
    const QStringList lines =
        probe.researchReport("shepherd", full, 42, false, [&](const QString& line) { emitted.append(line); });
    const QStringList expected{
        "PROBE \"shepherd\" in 42 ms",
        "  scripture   4  semantic=on  Psalms 23:1 | John 3:16 | Genesis 1:1",
        "  thread      1  via Shepherds: ? 1:1",
        "  thread      0  via Flock: ",
        "  commentary  2  indexed=false  mhcc John 3:1 | tdavid Psalms 23:1",
        "  dictionary  2  easton:Shepherd | webster:Shepherd",
        "  lexicon     1  H7462 ra`ah",
        "  people      4  David | Abel | Moses",
        "  places      1  Bethlehem",
        "  topics      1  Shepherds",
        "  library     1  pilgrim §7",
        "  notes       2",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(emitted, expected);  // each line as it is made

    // Nothing found: every section still has its line, ending in the two spaces before the sample.
    const QStringList empty = probe.researchReport("say \"zzqx\"", {}, 0, true, {});
    // Ten lines: the heading and nine sections. Threads have one line each, so without threads
    // there is none, and the cite test below relies on this number.
    EXPECT_EQ(empty, (QStringList{"PROBE \"say \\\"zzqx\\\"\" in 0 ms", "  scripture   0  semantic=absent  ",
                                  "  commentary  0  indexed=true  ", "  dictionary  0  ", "  lexicon     0  ",
                                  "  people      0  ", "  places      0  ", "  topics      0  ",
                                  "  library     0  ", "  notes       0"}));
    // Every label is padded to the same 14 characters.
    for (const QString& line : expected.mid(1)) {
        // Position 13 is the last character of the padded label and position 14 the first digit of
        // the count. The heading has no label, which is why the loop starts at the second line.
        EXPECT_EQ(line.at(13), u' ') << line.toStdString();
        EXPECT_NE(line.at(14), u' ') << line.toStdString();
    }
}

TEST_F(ProbeTest, TheCiteBlockQuotesTheFullNoteCutToWidth) {
    makeDesk();
    // The cite block is added to the report because of the second flag.
    ResearchProbe& probe = makeProbe({"-researchProbe", "night", "-citeProbe"});
    const QString header = "> [!cite] Matthew Henry's Concise Commentary on John 3:1";
    const QString note =
        "> Nicodemus came by night. Our Lord tells him of the necessity of the new birth: except a man be "
        "born "
        "again he cannot see the kingdom of God, for that which is born of the flesh is flesh, and the "
        "change "
        "must be wrought by the Spirit of God upon the whole soul.";
    const struct {
        const char* what;
        QList<corpus::CommentaryHit> hits;
        // The number in the first line counts the whole block before any cutting, with one newline
        // between its two lines. For the unknown note that is 28 + 1 + 26 = 55. Cutting to 110
        // characters affects only the printed lines and happens before the two spaces are put in
        // front.
        QStringList cite;
    } cases[] = {
        {"the full note from the store, cut to 110 characters",
         {{3, "mhcc", 43, 3, 1, 10, "Nicodemus came by night."}},
         {QString("CITE BLOCK (%1 chars):").arg(header.size() + 1 + note.size()), "  " + header,
          "  " + note.left(110)}},
        // A note the store does not have: its excerpt, as plain text; the chapter raised to 1.
        {"the excerpt of an unknown note, unknown source",
         {{999, "nobody", 43, 0, 0, 0, "**Grace** upon [grace](verse://43001016)\n\n for *all*"}},
         {"CITE BLOCK (55 chars):", "  > [!cite] nobody on John 1:0", "  > Grace upon grace for all"}},
        {"an empty quote gives an empty block",
         {{998, "mhcc", 1, 1, 1, 1, "  \n "}},
         {"CITE BLOCK (0 chars):"}},
        {"no commentary hits, no cite lines", {}, {}},
    };
    for (const auto& c : cases) {
        desk::ResearchResults results;
        results.commentary = c.hits;
        // Ten lines come before the cite block, as these results have no threads. Skipping them
        // leaves the cite lines, or nothing when there are no hits.
        const QStringList lines = probe.researchReport("night", results, 1, true, {});
        EXPECT_EQ(lines.mid(10), c.cite) << c.what;
    }
}

TEST_F(ProbeTest, TheReportGoesToStandardOutputBothFilesAndTheProcessEnds) {
    makeDesk();
    QTemporaryDir out;
    const QString report = out.path() + "/report.txt";
    ResearchProbe& probe = makeProbe({"-researchProbe", "god", "-researchProbeOut", report});
    ASSERT_TRUE(probe.start());
    process.runTimers();
    // The run ends while the timers are being fired, so no further wait is needed here.
    ASSERT_EQ(process.exitStatus, 0);
    ASSERT_GE(process.out.size(), 10);
    EXPECT_TRUE(QRegularExpression("^PROBE \"god\" in \\d+ ms$").match(process.out.first()).hasMatch());
    EXPECT_TRUE(process.out.contains("  thread      2  via God: Psalms 23:1 | Revelation 22:21"))
        << process.out.join('\n').toStdString();
    // The file holds the printed lines joined by newlines, with none after the last.
    const QByteArray text = process.out.join('\n').toUtf8();
    EXPECT_EQ(readFile(report), text);
    EXPECT_EQ(readFile(temporaryFile("report.txt")), text);
    EXPECT_TRUE(process.err.isEmpty());

    // An unwritable path still leaves the copy in the temporary folder; no path, no file at all.
    QFile::remove(temporaryFile("report.txt"));
    FakeProcess again;
    ResearchProbe blocked(controller.get(), again.environment({"-researchProbe", "god", "-researchProbeOut",
                                                               "/proc/no/report.txt"}));
    // Called directly, which leaves out the timer that start() would set.
    blocked.runResearchProbe();
    // A report that can't be written at its path doesn't change the exit status.
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(readFile(temporaryFile("report.txt")), again.out.join('\n').toUtf8());
    // Removed again, so that the check for an empty folder below speaks only about the run without
    // a path.
    QFile::remove(temporaryFile("report.txt"));
    FakeProcess bare;
    ResearchProbe printed(controller.get(), bare.environment({"-researchProbe", "god"}));
    printed.runResearchProbe();
    EXPECT_EQ(bare.exitStatus, 0);
    EXPECT_FALSE(bare.out.isEmpty());
    // No file at all also means no probe-log.txt, so this run logged nothing.
    EXPECT_EQ(QDir(platform::AppPaths::temporaryFolder()).entryList(QDir::Files), QStringList{});
}

TEST_F(ProbeTest, TheLogGoesToStandardErrorAndIsAppended) {
    makeDesk();
    ResearchProbe& probe = makeProbe({});
    probe.log("first");
    probe.log(QString::fromUtf8("second · ünïcode"));
    EXPECT_EQ(process.err, (QStringList{"first", QString::fromUtf8("second · ünïcode")}));
    // In the file each message ends with a newline and is encoded as UTF-8, while the error lines
    // are recorded without one.
    EXPECT_EQ(readFile(temporaryFile("probe-log.txt")),
              QString::fromUtf8("first\nsecond · ünïcode\n").toUtf8());
    // A later run adds to the same file.
    FakeProcess later;
    // A new probe with its own process stands for the later run. The earlier two lines must still
    // be there in front of its message.
    ResearchProbe(controller.get(), later.environment({})).log("third");
    EXPECT_TRUE(readFile(temporaryFile("probe-log.txt")).endsWith("ünïcode\nthird\n"));
}

// The index wait, on the stand-in clock: when the report is written, and what the wait logged.
TEST_F(ProbeTest, WaitForIndexesNoStores) {
    // Leaves the desk without the commentary and semantic stores, so there is nothing to wait for.
    makeDesk(false);
    ASSERT_EQ(stores->commentary(), nullptr);
    ASSERT_EQ(stores->semantic(), nullptr);
    makeProbe({"-researchProbe", "god", "-researchProbeWaitIndex"}).runResearchProbe();
    EXPECT_EQ(process.exitStatus, 0);  // at once, no timer
    EXPECT_TRUE(process.timers.empty());
    EXPECT_TRUE(process.out.at(1).contains("semantic=absent"));
    EXPECT_TRUE(process.err.isEmpty());
}

TEST_F(ProbeTest, WaitForIndexesNeverReady) {
    // The semantic search is held at a gate that this test never releases, so it stays loading for
    // the whole wait.
    makeDesk(true, "never opened");
    ASSERT_NE(stores->semantic(), nullptr);
    const QDateTime began = process.clock;
    makeProbe({"-researchProbe", "god", "-researchProbeWaitIndex"}).runResearchProbe();
    ASSERT_FALSE(process.exitStatus);
    process.runTimers();
    EXPECT_EQ(process.exitStatus, 0);
    // The wait gives up after three minutes, polling once a second: 180 timers of 1000 ms. The
    // report is then written anyway, with the state it has reached.
    EXPECT_EQ(began.secsTo(process.clock), 180);
    EXPECT_EQ(process.delays.size(), 180);
    EXPECT_TRUE(process.delays.at(0) == 1000 && process.delays.last() == 1000);
    EXPECT_TRUE(process.out.at(1).contains("semantic=loading")) << process.out.at(1).toStdString();
    EXPECT_TRUE(process.err.isEmpty());
}

TEST_F(ProbeTest, WaitForIndexesFailureDuringTheWaitIsLoggedOnce) {
    makeDesk(true, "index carries no model");
    const QDateTime began = process.clock;
    makeProbe({"-researchProbe", "god", "-researchProbeWaitIndex"}).runResearchProbe();
    int polls = 0;
    // The callback is run as the timers fire and counts the polls. At the fifth it opens the gate,
    // so the failure falls in the middle of the wait and ends it after 5 s instead of 180.
    process.runTimers(1000, [&] {
        if (++polls != 5) return;
        releaseGate();
        // The failure arrives in real time, not on the fake clock, so the callback holds the
        // polling until it is there. A failed assertion here leaves only the lambda, not the test.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return stores->semantic()->failureMessage().has_value(); }, 20000));
    });
    EXPECT_EQ(process.exitStatus, 0);
    EXPECT_EQ(began.secsTo(process.clock), 5);
    EXPECT_EQ(process.err, QStringList{"semantic failed: index carries no model"});
    EXPECT_EQ(readFile(temporaryFile("probe-log.txt")), "semantic failed: index carries no model\n");
    // The failed search reads as loading: it never became ready.
    EXPECT_TRUE(process.out.at(1).contains("semantic=loading"));
}

TEST_F(ProbeTest, WaitForIndexesFailureKnownAtTheStartIsNotLogged) {
    makeDesk(true, "index carries no model");
    // The gate is opened and the failure awaited before the probe runs. This order is what differs
    // from the test above: a failure that already exists causes neither a timer nor a log line.
    releaseGate();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return stores->semantic()->failureMessage().has_value(); }, 20000));
    makeProbe({"-researchProbe", "god", "-researchProbeWaitIndex"}).runResearchProbe();
    EXPECT_EQ(process.exitStatus, 0);
    EXPECT_TRUE(process.timers.empty());
    EXPECT_TRUE(process.err.isEmpty());
}
