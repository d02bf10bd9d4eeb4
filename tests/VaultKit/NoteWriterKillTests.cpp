// A process saving large notes killed at random moments: the note is always one whole version,
// and the temporary files a killed save leaves are never indexed or opened.
// Short by default; TOVRAMERE_KILL_ROUNDS sets the number of rounds. The moments come from a seed the
// test prints; TOVRAMERE_KILL_SEED replays a run with it.
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <string>

using namespace VaultKit;

namespace {

constexpr const char* childVariable = "TOVRAMERE_KILL_CHILD_NOTE";

// Version k: a header naming k, a large body that depends on k, a trailer naming k again.
QString noteVersion(int k) {
    QString text = QString("version %1\n").arg(k);
    const QString line = QString("line of version %1 — ünïcode\n").arg(k);
    text += line.repeated(2000 + (k % 7) * 500);
    text += QString("end %1\n").arg(k);
    return text;
}

bool isWholeVersion(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    if (!text.startsWith("version ")) return false;
    bool ok = false;
    const int k = text.mid(8, text.indexOf('\n') - 8).toInt(&ok);
    return ok && text == noteVersion(k);
}

using NoteWriterKillTest = vaulttest::VaultModelFixture;

}  // namespace

// The child's side: saves versions of the note in a loop until it is killed.
TEST(NoteWriterKillChild, SavesUntilKilled) {
    const QString path = qEnvironmentVariable(childVariable);
    if (path.isEmpty()) GTEST_SKIP() << "runs as the child of NoteWriterKillTest only";
    NoteWriter::Loaded loaded = NoteWriter::load(path);
    std::optional<NoteWriter::Stamp> stamp = loaded.stamp;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int k = QString::fromUtf8(vaulttest::readFile(path)).mid(8).section('\n', 0, 0).toInt() + 1;; ++k)
        stamp = NoteWriter::write(noteVersion(k), path, stamp);
}

TEST_F(NoteWriterKillTest, AKilledSaveLeavesOneWholeVersion) {
    const int rounds = qEnvironmentVariableIsSet("TOVRAMERE_KILL_ROUNDS")
                           ? qEnvironmentVariableIntValue("TOVRAMERE_KILL_ROUNDS")
                           : 25;
    write("Note.md", noteVersion(0).toUtf8());
    openAndSettle();
    const QString note = vaultPath("Note.md");
    bool seeded = false;
    quint32 seed = qEnvironmentVariable("TOVRAMERE_KILL_SEED").toUInt(&seeded);
    if (!seeded) seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    std::printf("kill moments from seed %u (TOVRAMERE_KILL_SEED=%u replays them)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE("TOVRAMERE_KILL_SEED=" + std::to_string(seed));

    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childVariable, note);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=NoteWriterKillChild.SavesUntilKilled"});
        QByteArray output;
        while (!output.contains("ready\n") && child.waitForReadyRead(20000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << "round " << round;
        testsupport::waitUntil([] { return false; }, int(rng.bounded(1, 60)));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(20000);
        ASSERT_TRUE(isWholeVersion(vaulttest::readFile(note))) << "round " << round;
    }

    // Leftover temporary files are hidden: no pass indexes them, nothing opens them.
    pass();
    QStringList leftovers;
    QDirIterator it(vaultPath(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name != "Note.md") leftovers.append(name);
    }
    for (const QString& name : leftovers) {
        EXPECT_TRUE(name.startsWith('.')) << name.toStdString();
        EXPECT_FALSE(row(name)) << name.toStdString();
        vault->loadOpenNote(NoteRow{1, name, name, 0});
        EXPECT_FALSE(vault->openNote()) << name.toStdString();
        EXPECT_EQ(vault->noteText(name), std::nullopt);
    }
    EXPECT_EQ(vault->index()->allNotes().size(), 1);
    EXPECT_EQ(vault->folderTree()->notes.size(), 1);
}
