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
    const QByteArray bytes = "# Caf\xe9\nGrace \xff\xfe and peace\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const NoteFileState state = NoteConflict::load(path);
    EXPECT_TRUE(state.invalidBytesReplaced);
    EXPECT_FALSE(state.isEdited());
    EXPECT_TRUE(state.text.startsWith(QStringLiteral("# Caf\uFFFD\n")));
    EXPECT_TRUE(state.text.contains(QStringLiteral("and peace")));
    ASSERT_TRUE(state.stamp);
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
    EXPECT_FALSE(NoteConflict::loadReplacingInvalidBytes(valid));
    EXPECT_THROW(NoteConflict::load(dir.filePath("Gone.md")), NoteWriter::FileError);

    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), bytes);
}

TEST(LargeNote, ThePreviewIsBoundedAndBreaksLongLines) {
    struct Case {
        const char* name;
        QString text;
    };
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
        EXPECT_FALSE(!shown.isEmpty() && shown.back().isHighSurrogate()) << c.name;
        if (c.text.size() <= LargeNote::previewLineLength) {
            EXPECT_EQ(shown, c.text) << c.name;
        }
    }
    EXPECT_TRUE(LargeNote::isLarge(QString(LargeNote::largestStyled + 1, u'a')));
    EXPECT_FALSE(LargeNote::isLarge(QString(LargeNote::largestStyled, u'a')));
    EXPECT_TRUE(
        LargeNote::isTooLargeToExport(QStringLiteral("[[a]] ").repeated(LargeNote::mostExportedLinks + 1)));
    EXPECT_FALSE(
        LargeNote::isTooLargeToExport(QStringLiteral("[[a]] ").repeated(LargeNote::mostExportedLinks)));
    EXPECT_TRUE(LargeNote::isTooLargeToExport(QString(LargeNote::largestStyled + 1, u'a')));
    EXPECT_EQ(LargeNote::exportRefusal(),
              "This note is too large to export as a PDF (the limit is 256 KB or 5,000 links).");
}
