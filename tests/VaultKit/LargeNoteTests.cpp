// Notes the editor does not take whole: a file that is not valid UTF-8 is read with its invalid
// bytes replaced and a stamp of the bytes on disk, and a large note's preview stays small.
#include "VaultKit/LargeNote.h"
#include "VaultKit/NoteConflict.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace VaultKit;

TEST(LargeNote, InvalidUTF8IsReadWithReplacementsAndAStampOfTheBytesOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Latin.md");
    // A lone 0xE9 before a line end is an unfinished UTF-8 sequence, and 0xFF and 0xFE occur in no
    // valid UTF-8 at all.
    const QByteArray bytes = "# Caf\xe9\nGrace \xff\xfe and peace\n";
    {
        // The block closes the file, so its bytes are on disk before load reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const NoteFileState state = NoteConflict::load(path);
    EXPECT_TRUE(state.invalidBytesReplaced);
    // Replacing bytes while loading must not count as an edit by the user.
    EXPECT_FALSE(state.isEdited());
    EXPECT_TRUE(state.text.startsWith(QStringLiteral("# Caf\uFFFD\n")));
    EXPECT_TRUE(state.text.contains(QStringLiteral("and peace")));
    ASSERT_TRUE(state.stamp);
    // The stamp cannot come from the loaded text: each U+FFFD encodes to three bytes where the
    // file has one.
    EXPECT_TRUE(NoteWriter::isUnchanged(path, *state.stamp));

    // Following an unchanged file changes nothing; valid text loads as before, without the mark.
    NoteFileState followed = state;
    EXPECT_FALSE(NoteConflict::follow(path, followed));
    EXPECT_EQ(followed, state);
    const QString valid = dir.filePath("Valid.md");
    {
        QFile file(valid);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# Caf\xc3\xa9\n");
    }
    EXPECT_FALSE(NoteConflict::load(valid).invalidBytesReplaced);
    // Empty for valid text: this loader answers only when there is something to replace.
    EXPECT_FALSE(NoteConflict::loadReplacingInvalidBytes(valid));
    EXPECT_THROW(NoteConflict::load(dir.filePath("Gone.md")), NoteWriter::FileError);

    // Loading must leave the file alone, so the invalid bytes are still there.
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), bytes);
}

TEST(LargeNote, ThePreviewIsBoundedAndBreaksLongLines) {
    struct Case {
        const char* name;
        QString text;
    };
    // U+1D400 takes two UTF-16 units, so this text is nothing but surrogate pairs, and a cut at an
    // odd offset would split one.
    QString astral;
    while (astral.size() < 3 * LargeNote::previewLength) astral += QStringLiteral("\U0001D400");
    const Case cases[] = {
        {"one 5 MB line", QString(5 << 20, u'w')},
        {"links", QStringLiteral("[[a]]").repeated(100'000)},
        {"astral letters", astral},
        {"short", QStringLiteral("# Note\nshort")},
    };
    for (const Case& c : cases) {
        const QString shown = LargeNote::preview(c.text);
        EXPECT_LE(shown.size(), LargeNote::previewLength) << c.name;
        qsizetype longest = 0;
        for (const QString& line : shown.split(u'\n')) longest = std::max(longest, line.size());
        EXPECT_LE(longest, LargeNote::previewLineLength + 1) << c.name;
        // A high surrogate at the end would mean the cut fell inside a pair.
        EXPECT_FALSE(!shown.isEmpty() && shown.back().isHighSurrogate()) << c.name;
        // A text no longer than one preview line needs no cut and no added break, so it has to
        // come back as it is.
        if (c.text.size() <= LargeNote::previewLineLength) {
            EXPECT_EQ(shown, c.text) << c.name;
        }
    }
    // The limits are inclusive: exactly mostExportedLinks links still export, one more does not.
    // At six characters a link, 5,000 links make about 30,000 characters, far below the size
    // limit, so the link count alone decides here.
    EXPECT_TRUE(
        LargeNote::isTooLargeToExport(QStringLiteral("[[a]] ").repeated(LargeNote::mostExportedLinks + 1)));
    EXPECT_FALSE(
        LargeNote::isTooLargeToExport(QStringLiteral("[[a]] ").repeated(LargeNote::mostExportedLinks)));
    EXPECT_TRUE(LargeNote::isTooLargeToExport(QString(LargeNote::largestExported + 1, u'a')));
    EXPECT_EQ(LargeNote::exportRefusal(),
              "This note is too large to export as a PDF (the limit is 256 KB or 5,000 links).");
}

// Notes of a few megabytes are edited; what is read-only says why: the note's size, or its line.
TEST(LargeNote, OnlyAHugeNoteOrAHugeLineIsReadOnlyAndTheNoticeSaysWhich) {
    // This line has 55 characters, all ASCII, so its length in characters and in bytes is the
    // same. Dividing largestStyled by it rounds down to a note that just fits, and one more line
    // goes past the limit.
    const QString line = QStringLiteral("In the beginning God created the heaven and the earth.\n");
    struct Case {
        const char* name;
        QString text;
        bool large;
        const char* says;  // the start of the notice
    };
    // The kilobytes of a line are rounded up: one character over 256 KB reads as 257 KB, while 300
    // * 1024 reads as exactly 300 KB. The long line is put first, between and last, since the last
    // one has no line end to close it.
    const Case cases[] = {
        {"2 MB of short lines", line.repeated(2 * 1024 * 1024 / line.size()), false, ""},
        {"the largest note", line.repeated(LargeNote::largestStyled / line.size()), false, ""},
        {"beyond the largest", line.repeated(LargeNote::largestStyled / line.size() + 1), true,
         "This note is 4.0 MB, too large to edit here (the limit is 4.0 MB)."},
        {"the longest line", QString(LargeNote::longestStyledLine, u'w') + u'\n' + line, false, ""},
        {"a longer line last", line + QString(LargeNote::longestStyledLine + 1, u'w'), true,
         "This note has a line of 257 KB, too long to edit here (the limit is 256 KB a line)."},
        {"a longer line between", line + QString(300 * 1024, u'w') + u'\n' + line, true,
         "This note has a line of 300 KB, too long to edit here (the limit is 256 KB a line)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LargeNote::isLarge(c.text), c.large) << c.name;
        if (c.large) {
            // The notice takes the size in bytes separately from the text, whose own length counts
            // UTF-16 units.
            const QString notice = LargeNote::notice(c.text, c.text.toUtf8().size());
            EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.says)))
                << c.name << ": " << notice.toStdString();
            EXPECT_TRUE(notice.contains("read-only")) << c.name;
        }
    }
}
