/*
 * Checks that indexing stays bounded when the vault is hostile, when a pass is cancelled and when
 * a file changes under it, and that the wikilink scanner agrees with its pattern. The indexing
 * tests build a vault in a temporary folder, put the SQLite index beside it, run reindex and then
 * question the index through note() or count(). Planted words act as probes: a search hit on one
 * shows that text which had to stay out got in. The last test needs no vault and feeds strings
 * straight to ReferenceParser.
 */
#include "VaultKit/VaultIndexer.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <cstring>
#include <thread>

using namespace VaultKit;

namespace {

// Gives -1 when the query yields no row, so an empty result cannot pass for a count of 0.
int count(VaultIndex& index, const QString& sql, const QList<VaultIndex::Value>& args = {}) {
    const auto rows = index.rows<int>(sql, args, [](const VaultIndex::Row& r) { return int(r.int64(0)); });
    return rows.isEmpty() ? -1 : rows.first();
}

void makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);  // the socket file stays
}

}  // namespace

// A vault built to hurt: huge, single-line, link-bomb and binary notes, a FIFO, a socket, link
// loops, an unreadable folder and links out. The pass ends, reads nothing outside the vault, and
// keeps each note within its bounds. (Time, quit latency and memory: VaultKitBench.)
TEST(VaultIndexerBounds, AHostileVaultIsIndexedWithinBounds) {
    QTemporaryDir root;
    const QString vault = root.path() + "/vault";
    for (int i = 0; i < 50; ++i)
        vaulttest::writeFile(vault + QString("/notes/n%1.md").arg(i),
                             QByteArray("# Note ") + QByteArray::number(i));
    QByteArray big = "# Big\n";
    while (big.size() < 20 << 20) big += "In the beginning God created the heaven and the earth. Gen 1:1\n";
    // Sits past 20 MiB of text, so it is searchable only if the note was read beyond the limit.
    big += "TAILWORD beyond the limit\n";
    vaulttest::writeFile(vault + "/big.md", big);
    vaulttest::writeFile(vault + "/line.md", QByteArray(5 << 20, 'w') + " [[a ");
    // 7 bytes of heading and 5 per link: the loop stops after 696,319 links, enough to reach the
    // link cap.
    QByteArray bomb = "# Bomb\n";
    while (bomb.size() < 3400 * 1024) bomb += "[[a]]";
    vaulttest::writeFile(vault + "/bomb.md", bomb);
    QByteArray binary(1 << 20, '\0');
    // 131 is odd, so each run of 256 bytes holds every byte value once. Byte 1 is already 131
    // (0x83), which cannot start a UTF-8 character, so the file does not decode.
    for (qsizetype i = 0; i < binary.size(); ++i) binary[i] = char((i * 131) % 256);
    vaulttest::writeFile(vault + "/binary.md", binary);
    ASSERT_EQ(::mkfifo(QFile::encodeName(vault + "/pipe.md").constData(), 0600), 0);
    makeSocket(vault + "/socket.md");
    ::symlink("loop-b.md", QFile::encodeName(vault + "/loop-a.md").constData());
    ::symlink("loop-a.md", QFile::encodeName(vault + "/loop-b.md").constData());
    ::symlink(".", QFile::encodeName(vault + "/notes/self").constData());
    // Lies beside the vault under the same temporary root, so the two links below lead to a real,
    // readable file.
    vaulttest::writeFile(root.path() + "/outside/secret.md", "# OUTSIDESECRET");
    ::symlink(QFile::encodeName(root.path() + "/outside/secret.md").constData(),
              QFile::encodeName(vault + "/out.md").constData());
    ::symlink(QFile::encodeName(root.path() + "/outside").constData(),
              QFile::encodeName(vault + "/outdir").constData());
    // The folder loses its permissions only after the note is written, and gets them back after
    // the pass so that the temporary folder can be cleaned up. Nothing is asserted about
    // hidden.md, since mode 0 does not stop a superuser.
    vaulttest::writeFile(vault + "/closed/hidden.md", "# Closed");
    ::chmod(QFile::encodeName(vault + "/closed").constData(), 0);

    VaultIndex index(root.path() + "/vault-index.sqlite");
    VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
    indexer.reindex(vault);
    ::chmod(QFile::encodeName(vault + "/closed").constData(), 0700);

    EXPECT_FALSE(index.note("binary.md"));
    EXPECT_FALSE(index.note("pipe.md"));
    EXPECT_FALSE(index.note("socket.md"));
    EXPECT_FALSE(index.note("out.md"));
    EXPECT_EQ(count(index, "SELECT count(*) FROM notes_fts WHERE notes_fts MATCH 'OUTSIDESECRET'"), 0);
    // The ordinary notes must all arrive in spite of their neighbours; stopping at the first bad
    // entry would lose some.
    EXPECT_EQ(count(index, "SELECT count(*) FROM notes WHERE rel_path LIKE 'notes/n%'"), 50);

    // The big note: its title and path, and its text up to the limit only.
    const auto bigRow = index.note("big.md");
    ASSERT_TRUE(bigRow);
    EXPECT_EQ(bigRow->title, "Big");
    EXPECT_EQ(count(index, "SELECT count(*) FROM notes_fts WHERE notes_fts MATCH 'TAILWORD'"), 0);
    // The maximum is taken over all notes. length() counts characters, which equal bytes in these
    // ASCII bodies.
    EXPECT_LE(count(index, "SELECT max(length(body)) FROM notes_fts"), VaultIndexer::maxNoteBytes);
    // The lower bound catches a long note being dropped or stored nearly empty instead of cut at
    // the limit.
    EXPECT_GT(count(index, "SELECT max(length(body)) FROM notes_fts"), VaultIndexer::maxNoteBytes / 2);
    // Only an upper bound: the text repeats one reference, and repeats share a row.
    EXPECT_LE(count(index, "SELECT count(*) FROM note_refs WHERE note_id = ?", {qint64(bigRow->id)}),
              VaultIndexer::maxRefsPerNote);

    const auto bombRow = index.note("bomb.md");
    ASSERT_TRUE(bombRow);
    // Equality, because the note holds more links than the cap; identical targets still get a row
    // each.
    EXPECT_EQ(count(index, "SELECT count(*) FROM note_links WHERE from_note_id = ?", {qint64(bombRow->id)}),
              VaultIndexer::maxLinksPerNote);
    EXPECT_TRUE(index.note("line.md"));
}

TEST(VaultIndexerBounds, AStoppedPassRemovesNothingAndTheNextOneFinishes) {
    QTemporaryDir root;
    const QString vault = root.path() + "/vault";
    for (int i = 0; i < 20; ++i) vaulttest::writeFile(vault + QString("/n%1.md").arg(i), "# N");
    VaultIndex index(root.path() + "/vault-index.sqlite");
    // Declared before the indexer, which holds its address, so it outlives it.
    std::atomic<bool> stop = false;
    VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
    indexer.setCancelFlag(&stop);
    EXPECT_EQ(indexer.reindex(vault), 20);
    EXPECT_FALSE(indexer.wasCancelled());

    // Stopped before its first note: nothing is taken as vanished.
    vaulttest::writeFile(vault + "/n0.md", "# Changed");
    stop = true;
    EXPECT_EQ(indexer.reindex(vault), 0);
    EXPECT_TRUE(indexer.wasCancelled());
    EXPECT_EQ(indexer.removedCount(), 0);
    EXPECT_EQ(index.allNotes().size(), 20);

    // The same indexer carries on once the flag is cleared; cancelling does not stick.
    stop = false;
    EXPECT_EQ(indexer.reindex(vault), 1);  // the change the stopped pass did not reach
    EXPECT_EQ(index.note("n0.md")->title, "Changed");
}

// A note swapped for a link to a file outside the vault while passes run: whatever the moment of
// the swap, the outside text never reaches the index.
TEST(VaultIndexerBounds, ANoteSwappedForAnOutsideLinkDuringPassesIsNeverRead) {
    QTemporaryDir root;
    const QString vault = root.path() + "/vault";
    vaulttest::writeFile(vault + "/swap.md", "# Inside");
    vaulttest::writeFile(vault + "/other.md", "# Other");
    const QString secret = root.path() + "/outside/secret.md";
    vaulttest::writeFile(secret, "# OUTSIDESECRET");
    const QByteArray note = QFile::encodeName(vault + "/swap.md");
    const QByteArray regular = QFile::encodeName(vault + "/.swap-regular");
    const QByteArray link = QFile::encodeName(vault + "/.swap-link");

    std::atomic<bool> done = false;
    // Both branches prepare the new file under a dot name in the same folder and rename it over
    // swap.md. The rename is atomic, so a pass finds either the regular note or the link, never a
    // gap. No early return may come between here and join(): destroying a joinable thread ends the
    // process.
    std::thread swapper([&] {
        for (int i = 0; !done; ++i) {
            if (i % 2 == 0) {
                vaulttest::writeFile(QFile::decodeName(regular), "# Inside " + QByteArray::number(i));
                ::rename(regular.constData(), note.constData());
            } else {
                ::unlink(link.constData());
                ::symlink(QFile::encodeName(secret).constData(), link.constData());
                ::rename(link.constData(), note.constData());
            }
        }
    });
    VaultIndex index(root.path() + "/vault-index.sqlite");
    QElapsedTimer clock;
    clock.start();
    int passes = 0;
    bool leaked = false;
    // An unset, non-numeric, zero or negative variable falls back to 1500 ms.
    const qint64 budget = qEnvironmentVariableIntValue("TOVRAMERE_TORTURE_MS") > 0
                              ? qEnvironmentVariableIntValue("TOVRAMERE_TORTURE_MS")
                              : 1500;
    while (clock.elapsed() < budget && !leaked) {
        VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
        indexer.reindex(vault);
        ++passes;
        // Checked after each pass, as a later one could replace the leaked text and hide it.
        leaked = count(index, "SELECT count(*) FROM notes_fts WHERE notes_fts MATCH 'OUTSIDESECRET'") != 0;
    }
    done = true;
    swapper.join();
    EXPECT_FALSE(leaked) << "after " << passes << " passes";
    // Too few passes would mean the swap was hardly raced at all.
    EXPECT_GT(passes, 10);
}

TEST(ReferenceParserScan, WikiLinksMatchThePatternAndStayLinearOnUnclosedLines) {
    const ReferenceParser parser(vaulttest::bookTable());
    const char* texts[] = {
        "[[a]] [[b|alias]] [[c#head]] [[d#h|x]]",
        "[[[a]]] [[]] [[ ]] [[x\ny]] [[a]b]] [[a|b]c]]",
        "[[a [[b]] [[c|d [[e]]",
        "text [[John 3:16]] and [[Note#Sec|Label]]] end]]",
        "[[a|]] [[#x]] [[|y]] [[a#]] [[é ü]]",
    };
    // The pattern supplies the expected result, so both sides are written as start+length:target.
    // The captured text is trimmed first because the scanner's targets come without outer blanks.
    for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        QStringList viaPattern, viaScan;
        for (auto it = ReferenceParser::wikilinkRegex().globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            viaPattern << QString("%1+%2:%3")
                              .arg(m.capturedStart(0))
                              .arg(m.capturedLength(0))
                              .arg(trimBlanks(m.captured(1)));
        }
        for (const WikiLink& link : parser.wikiLinks(text))
            viaScan << QString("%1+%2:%3").arg(link.range.location).arg(link.range.length).arg(link.target);
        EXPECT_EQ(viaScan, viaPattern) << raw;
    }
    // Two megabytes of unclosed links on one line: quadratic scanning would take hours.
    QString unclosed;
    while (unclosed.size() < (2 << 20)) unclosed += u"[[a ";
    // 2,097,152 characters at 4 per piece make 524,288 openings, none of them closed.
    EXPECT_TRUE(parser.wikiLinks(unclosed).isEmpty());
    // The reference behind all those openings must still be found.
    EXPECT_TRUE(parser.proseRefs(unclosed + "Gen 1:1").size() == 1);
    // The second argument caps the result: three links are there, two come back.
    EXPECT_EQ(parser.wikiLinks("[[a]] [[b]] [[c]]", 2).size(), 2);
}
