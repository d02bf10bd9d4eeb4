// A seeded torture run of the open note against another program and a second writer: thousands of
// random steps through the real model on a real temporary vault, with a ledger checked after each.
// Short by default; TOVRAMERE_TORTURE_STEPS sets the length, TOVRAMERE_TORTURE_SEED replays a run.
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

using namespace VaultKit;

namespace {

class TortureTest : public vaulttest::VaultModelFixture {
protected:
    QTemporaryDir xdgHome;
    QByteArray oldHome, oldData;
    QRandomGenerator rng;
    int counter = 0;

    QSet<QString> written;        // every text anyone wrote: what a note may hold
    QSet<QString> otherVersions;  // texts the other program wrote
    QSet<QString> readByModel;    // texts the model or the second writer read from disk

    // The second in-process writer, like a note tab: its own note and expectation.
    struct SecondWriter {
        QString relPath;
        std::optional<NoteWriter::Stamp> stamp;
    } second;

    bool hookArmed = false;
    QStringList insideSave;      // versions the other program wrote inside a save during this step
    bool flushExpected = false;  // the step had to write the open note's edits first

    void SetUp() override {
        oldHome = qgetenv("HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(xdgHome.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdgHome.path() + "/data"));
        VaultModelFixture::SetUp();
        vault->setAutosaveDelay(5);
        vault->setWatcherTiming({5, 10});
        for (const char* name : {"A/one.md", "A/two.md", "B/three.md", "four.md"}) other(name, false);
        openAndSettle();
        QObject::connect(vault.get(), &VaultModel::openNoteChanged, [this] {
            if (vault->openNote()) readByModel.insert(vault->openNote()->savedText);
        });
        NoteWriter::beforeReplaceHook() = [this](const QString& path) {
            // The other program writing inside a save, between its check and its replace.
            if (hookArmed && rng.bounded(2) == 0) {
                const QString text = version("inside");
                otherVersions.insert(text);
                written.insert(text);
                insideSave.append(text);
                vaulttest::writeFile(path, text.toUtf8());
            }
        };
    }
    void TearDown() override {
        NoteWriter::beforeReplaceHook() = nullptr;
        vault.reset();
        qputenv("HOME", oldHome);
        if (oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }

    QString version(const char* who) {
        // Multi-line, non-ASCII, and large now and then, so a partial write could not pass as whole.
        QString text = QString("%1 %2 — ").arg(who).arg(++counter);
        text += QString("ä line\n").repeated(1 + int(rng.bounded(rng.bounded(8) == 0 ? 4000 : 20)));
        return text;
    }

    // Every note file of the vault and the trash (hidden temporary files too), path → content.
    QHash<QString, QByteArray> disk() const {
        QHash<QString, QByteArray> out;
        for (const QString& root : {vaultPath(), xdgHome.path() + "/data/Trash/files"}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                out.insert(path, vaulttest::readFile(path));
            }
        }
        return out;
    }
    QStringList notes() const {
        QStringList out;
        QDirIterator it(vaultPath(), {"*.md"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out.append(QDir(vaultPath()).relativeFilePath(it.next()));
        out.sort();
        return out;
    }
    QString pick(const QStringList& list) {
        return list.isEmpty() ? QString() : list[int(rng.bounded(list.size()))];
    }

    // The other program: writes a note in place or as editors save (a new file renamed over it).
    void other(const QString& relPath, bool replaceByRename) {
        const QString text = version("other");
        otherVersions.insert(text);
        written.insert(text);
        if (replaceByRename) {
            const QString tmp = vaultPath(relPath + "~");
            vaulttest::writeFile(tmp, text.toUtf8());
            ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(vaultPath(relPath)).constData());
        } else {
            vaulttest::writeFile(vaultPath(relPath), text.toUtf8());
        }
    }

    void step(int kind) {
        const QStringList all = notes();
        const QString any = pick(all);
        const NoteRow anyRow{0, any, QFileInfo(any).completeBaseName(), 0};
        switch (kind) {
            case 0:
            case 1:
            case 2:
            case 3: {  // the reader types
                if (!vault->openNote()) break;
                const QString text = version("reader");
                written.insert(text);
                vault->editOpenNote(text);
                break;
            }
            case 4:
                flushExpected = !any.isEmpty();
                if (!any.isEmpty()) vault->loadOpenNote(anyRow);
                break;
            case 5:
                flushExpected = true;
                vault->closeOpenNote();
                break;
            case 6: {
                if (all.size() >= 16) break;  // the vault stays small, so every step stays quick
                flushExpected = true;
                vault->createPassageNote("Ruth", int(rng.bounded(1, 5)));
                if (vault->openNote()) written.insert(vault->openNote()->savedText);
                break;
            }
            case 7:
                if (!any.isEmpty()) vault->renameNote(any, QString("r%1").arg(++counter));
                break;
            case 8:
                if (!any.isEmpty()) vault->moveNote(any, pick({"", "A", "B"}));
                break;
            case 9:
                if (any.isEmpty() || rng.bounded(3) != 0) break;
                flushExpected = vault->openNote() && vault->openNote()->relPath == any;
                vault->trashNote(any);
                break;
            case 10:  // the reader types and saves at once, and the other program may write inside the save
                if (vault->openNote()) {
                    const QString text = version("reader");
                    written.insert(text);
                    vault->editOpenNote(text);
                }
                hookArmed = true;
                vault->saveOpenNote();
                hookArmed = false;
                break;
            case 11:
                if (!any.isEmpty()) other(any, false);
                break;
            case 12:
                if (!any.isEmpty()) other(any, true);
                break;
            case 13:
                if (vault->openNote()) other(vault->openNote()->relPath, rng.bounded(2));
                break;
            case 14: {  // the other program renames or deletes the open note
                if (!vault->openNote()) break;
                const QString path = vault->openNote()->url;
                if (rng.bounded(2))
                    ::rename(QFile::encodeName(path).constData(),
                             QFile::encodeName(path + ".moved.md").constData());
                else
                    QFile::remove(path);
                break;
            }
            case 15:
                if (all.size() < 12) other(QString("B/new %1.md").arg(++counter), false);
                break;
            case 16: {  // the second writer reads a note...
                if (any.isEmpty()) break;
                try {
                    const auto loaded = NoteWriter::load(vaultPath(any));
                    second = {any, loaded.stamp};
                    readByModel.insert(loaded.text);
                } catch (const std::exception&) {
                }
                break;
            }
            case 17: {  // ...and writes it with its own expectation
                if (!second.stamp) break;
                const QString text = version("second");
                written.insert(text);
                try {
                    second.stamp = NoteWriter::write(text, vaultPath(second.relPath), second.stamp);
                } catch (const std::exception&) {
                    second.stamp.reset();
                }
                break;
            }
            case 19:  // the reader gives up edits a conflict keeps open, and closes the note
                if (vault->openNote()) vault->editOpenNote(vault->openNote()->savedText);
                vault->closeOpenNote();
                break;
            case 18:
                testsupport::waitUntil([] { return false; }, int(rng.bounded(1, 20)));
                break;  // autosaves, passes
            default:
                if (vault->isScanning()) settle();
                break;
        }
    }
};

}  // namespace

TEST_F(TortureTest, NoNoteDataIsLost) {
    const int steps = qEnvironmentVariableIsSet("TOVRAMERE_TORTURE_STEPS")
                          ? qEnvironmentVariableIntValue("TOVRAMERE_TORTURE_STEPS")
                          : 1500;
    const quint32 seed = qEnvironmentVariableIsSet("TOVRAMERE_TORTURE_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TOVRAMERE_TORTURE_SEED"))
                             : QRandomGenerator::global()->generate();
    rng.seed(seed);
    SCOPED_TRACE(QString("TOVRAMERE_TORTURE_SEED=%1").arg(seed).toStdString());

    for (int i = 0; i < steps; ++i) {
        const auto before = disk();
        const std::optional<NoteDocument> openBefore = vault->openNote();
        const int kind = int(rng.bounded(21));
        const bool byOtherProgram = kind >= 11 && kind <= 15;
        vault->clearConflictMessage();
        flushExpected = false;
        insideSave.clear();
        step(kind);
        const auto after = disk();
        const QSet<QByteArray> contents(after.cbegin(), after.cend());
        const std::string where = QString("step %1 (kind %2)").arg(i).arg(kind).toStdString();

        // Each text the reader typed is on disk (or in a conflict copy) or still open.
        const bool readerReplacesText = kind <= 3 || kind == 10 || kind == 19;
        if (openBefore && openBefore->isEdited() && !readerReplacesText) {
            const bool open = vault->openNote() && vault->openNote()->text == openBefore->text;
            ASSERT_TRUE(open || contents.contains(openBefore->text.toUtf8())) << where;
            // A step that should have written the edits and could not says so.
            if (open && flushExpected && vault->openNote()->isEdited()) {
                ASSERT_TRUE(vault->conflictMessage() || vault->openNote()->diskChanged) << where;
            }
        }
        // No version of the other program is replaced unless the model (or the second writer) read it.
        if (!byOtherProgram) {
            for (const QString& text : std::as_const(insideSave)) {
                ASSERT_TRUE(contents.contains(text.toUtf8()))
                    << where << " lost inside a save: " << text.left(30).toStdString();
            }
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QString text = QString::fromUtf8(it.value());
                if (otherVersions.contains(text) && !readByModel.contains(text)) {
                    ASSERT_TRUE(contents.contains(it.value()))
                        << where << " lost: " << text.left(30).toStdString();
                }
            }
        }
        // No note is ever empty, partial or invalid: each is one complete text someone wrote.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (QFileInfo(it.key()).fileName().startsWith('.')) continue;  // a save's own temporary file
            ASSERT_TRUE(written.contains(QString::fromUtf8(it.value())))
                << where << " " << it.key().toStdString() << ": " << it.value().left(40).toStdString();
        }
    }
    // At quit whatever is left open is written, to the note or to a copy beside it.
    if (vault->openNote() && vault->openNote()->isEdited()) {
        const QString text = vault->openNote()->text;
        QDir().mkpath(
            QFileInfo(vault->openNote()->url).absolutePath());  // a folder the other program removed
        vault->saveBeforeQuit();
        const auto after = disk();
        EXPECT_TRUE(QSet<QByteArray>(after.cbegin(), after.cend()).contains(text.toUtf8()));
    }
    settle();
    // No save left a temporary file behind.
    for (const QString& path : disk().keys())
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith('.')) << path.toStdString();
}
