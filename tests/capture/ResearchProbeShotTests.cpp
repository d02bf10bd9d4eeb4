#include "capture/ResearchProbeFixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QToolBar>

using app::ResearchProbe;
using layout_model::TabKind;
using probetest::FakeProcess;
using probetest::ProbeTest;

TEST_F(ProbeTest, TheShotScriptOpensBesideTheResearchTab) {
    makeDesk();
    const desk::ResearchResults god = stores->research("god", reader->store(), {});
    ASSERT_FALSE(god.verses.isEmpty());
    ASSERT_FALSE(god.commentary.isEmpty());
    const QString firstVerse = QString::number(god.verses.first().id);
    const QString firstSource = god.commentary.first().source;
    // Commentary speaks of Sychar; no verse of the fixture does.
    const desk::ResearchResults sychar = stores->research("Sychar", reader->store(), {});
    ASSERT_TRUE(sychar.verses.isEmpty());
    ASSERT_EQ(sychar.commentary.size(), 1);

    const struct {
        QString query;
        QStringList arguments;
        QStringList opened;                  // the log lines after "shot: open <word> …"
        std::optional<QString> openWord;     // none: nothing logged at all
        std::optional<QString> compareFind;  // the companion's commentary tab state
        std::optional<TabKind> companionShows;
    } cases[] = {
        {"god", {}, {}, std::nullopt, std::nullopt, std::nullopt},
        {"god",
         {"-researchShotOpen", "verse"},
         {"shot: opened verse " + firstVerse},
         "verse",
         std::nullopt,
         TabKind::scripture},
        {"god",
         {"-researchShotOpen", "compare", "-researchShotFind", "light"},
         {"shot: opened compare on " + firstVerse},
         "compare",
         "light",
         TabKind::commentary},
        // A find flag with no value: the comparison opens without find text.
        {"god",
         {"-researchShotOpen", "compare", "-researchShotFind"},
         {"shot: opened compare on " + firstVerse},
         "compare",
         std::nullopt,
         TabKind::commentary},
        {"god",
         {"-researchShotOpen", "atlas"},
         {"shot: opened commentary " + firstSource},
         "atlas",
         std::nullopt,
         TabKind::commentary},
        // As the last argument the flag means the commentary.
        {"god",
         {"-researchShotOpen"},
         {"shot: opened commentary " + firstSource},
         "commentary",
         std::nullopt,
         TabKind::commentary},
        // No verse hit: a verse or comparison asked for opens the commentary instead.
        {"Sychar",
         {"-researchShotOpen", "verse"},
         {"shot: opened commentary mhcc"},
         "verse",
         std::nullopt,
         TabKind::commentary},
        // Nothing found: only the companion is made.
        {"zzqx", {"-researchShotOpen", "compare"}, {}, "compare", std::nullopt, TabKind::scripture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " / " + c.query.toStdString());
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
        ASSERT_EQ(controller->layout().panes().size(), 1);
        FakeProcess process;
        ResearchProbe probe(controller.get(), process.environment(QStringList{"-researchProbe", c.query,
                                                                              "-researchShot", "s.png"} +
                                                                  c.arguments));
        probe.openResearchShot(c.query, "s.png");
        // The research tab has the question in the active pane.
        const auto active = controller->activePane();
        ASSERT_TRUE(active);
        const auto research = active->activeTabDescriptor();
        ASSERT_TRUE(research);
        EXPECT_EQ(research->kind, TabKind::search);
        EXPECT_EQ(research->state.value("q"), c.query);
        process.runTimers(1);
        EXPECT_EQ(process.delays, (QList<int>{2500, 3000}));
        EXPECT_FALSE(process.exitStatus);
        if (!c.openWord) {
            EXPECT_TRUE(process.err.isEmpty());
            EXPECT_EQ(controller->layout().panes().size(), 1);
            continue;
        }
        // A single-pane desk: the companion is split off beside it, and counted.
        ASSERT_FALSE(process.err.isEmpty());
        const QString companionID =
            controller->opener().companionPane(active->id, false).toString(QUuid::WithoutBraces);
        EXPECT_EQ(process.err.first(),
                  "shot: open " + *c.openWord + " beside=" + companionID.left(4).toUpper() + " panes=2");
        EXPECT_EQ(process.err.mid(1), c.opened);
        const auto companion = controller->layout().pane(QUuid(companionID));
        ASSERT_TRUE(companion);
        EXPECT_EQ(companion->activeTabDescriptor()->kind, *c.companionShows);
        const auto commentary = std::find_if(companion->tabs.cbegin(), companion->tabs.cend(),
                                             [](const auto& t) { return t.kind == TabKind::commentary; });
        if (commentary != companion->tabs.cend()) {
            EXPECT_EQ(commentary->state.contains("compareFind")
                          ? std::optional(commentary->state.value("compareFind"))
                          : std::nullopt,
                      c.compareFind);
        }
    }
}

TEST_F(ProbeTest, CaptureWritesTheContentAndItsTemporaryCopy) {
    makeDesk();
    ResearchProbe& probe = makeProbe({});
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
    probe.captureWindow(temporary.path() + "/none.png");
    EXPECT_EQ(process.err, (QStringList{"capture: windows=0 visible=0", "capture: no window/view/rep"}));
    EXPECT_FALSE(QFile::exists(temporaryFile("none.png")));

    // A hidden window and a shown one: the shown one is captured, its central widget only.
    QMainWindow hidden, shown;
    hidden.setCentralWidget(new QLabel("hidden"));
    shown.addToolBar("Toolbar")->addAction("Tool");
    auto* content = new QLabel("content");
    content->setAutoFillBackground(true);
    shown.setCentralWidget(content);
    shown.resize(420, 300);
    shown.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown.isVisible() && content->width() > 0; }));
    process.err.clear();
    // The folder of the image path does not exist: the temporary copy is still written.
    const QString outside = temporary.path() + "/missing/shot.png";
    probe.captureWindow(outside);
    ASSERT_EQ(process.err.size(), 3) << process.err.join('\n').toStdString();
    EXPECT_EQ(process.err.at(0), "capture: windows=2 visible=1");
    EXPECT_TRUE(process.err.at(1).startsWith("capture: outside write failed: "))
        << process.err.at(1).toStdString();
    EXPECT_EQ(process.err.at(2), "capture: wrote " + temporaryFile("shot.png"));
    const QImage image(temporaryFile("shot.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), content->size() * content->devicePixelRatio());
    EXPECT_LT(content->height(), shown.height());  // the tool bar is left out
    EXPECT_TRUE(readFile(temporaryFile("probe-log.txt")).contains("capture: outside write failed: "));
}
