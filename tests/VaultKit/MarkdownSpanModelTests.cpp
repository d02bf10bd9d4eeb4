/*
 * Holds the line-by-line styling model to the result of styling the whole note at once.
 * MarkdownSpans::build computes the reference afresh from text, selection and parser, while a
 * MarkdownSpanModel carries its state from one update to the next. Random edits test that both
 * stay equal, a long regular note tests that an update names only the lines it changed, and the
 * last test compares lookups by position. Each update gets the full current text and selection.
 */
#include "VaultKit/MarkdownSpanModel.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace VaultKit;

namespace {

// The model and the whole-note pass must be given the same value, or their runs could not be
// compared.
constexpr double F = 14;

class MarkdownSpanModelTest : public ::testing::Test {
protected:
    // Shared by both ways of styling, so a difference between them cannot come from the book
    // table.
    ReferenceParser parser{vaulttest::bookTable()};

    // The model after an update must look exactly like the whole-note pass.
    void expectWhole(const MarkdownSpanModel& model, const QString& text, std::optional<TextRange> selection,
                     const QString& step) {
        // A failed ASSERT leaves only this helper, not the test that called it; a caller that goes
        // on to further steps has to ask HasFatalFailure itself.
        const MarkdownSpans whole = MarkdownSpans::build(text, selection, parser, F);
        const MarkdownSpans lines = model.spans();
        ASSERT_EQ(lines.lineStarts, whole.lineStarts) << step.toStdString();
        ASSERT_EQ(lines.paragraphs, whole.paragraphs) << step.toStdString();
        // Compared before the loop, which indexes both lists by the whole pass's count.
        ASSERT_EQ(lines.spans.size(), whole.spans.size()) << step.toStdString();
        for (qsizetype i = 0; i < whole.spans.size(); ++i)
            ASSERT_EQ(lines.spans[i], whole.spans[i])
                << step.toStdString() << " run " << i << " at " << whole.spans[i].range.location;
    }
};

// Pieces of notes that reach over lines or depend on the lines around them.
const QStringList pieces{
    QStringLiteral("## Heading **bold**\n"),
    QStringLiteral("Paul writes of *faith*; see Rom 8:28 and [[John 3:16|the verse]].\n"),
    QStringLiteral("> [!verse] Romans 8:28\n> And we know\n> that all things\n"),
    QStringLiteral("> [!cite] Henry on John 3:16\n> For God so loved\n"),
    QStringLiteral("> a quote\n"),
    QStringLiteral("```\ncode `span` #tag\n```\n"),
    QStringLiteral("```\n"),
    QStringLiteral("---\ntags: [a]\n---\n"),
    QStringLiteral("---\n"),
    QStringLiteral("- item #tag\n  - nested [[Prayer journal]]\n"),
    QStringLiteral("- [x] done\n- [ ] open\n"),
    QStringLiteral("\n\n   \n"),
    QStringLiteral("compare 1\nJohn\n3:16 with Song of\nSolomon 2:1 -\n4 and Rom.\n\n8:28\n"),
    QStringLiteral("Gen 1:1-\n2:3 then Ps 23:1 — 4\n"),
    QStringLiteral("plain prose line\n"),
    QStringLiteral("> "),
    QStringLiteral("- "),
    QStringLiteral("Rom "),
    QStringLiteral("8:"),
    QStringLiteral("**"),
    QStringLiteral("[["),
    QStringLiteral("]]"),
    QStringLiteral("\n"),
    QStringLiteral("`"),
    QStringLiteral("``"),
    QStringLiteral("line\u2028```\n"),
    QStringLiteral("tab\t```\r\n```\n"),
};

}  // namespace

// Random edits and caret moves over random notes: the model, updated step by step, always equals
// the whole-note pass over the text and selection of the moment.
TEST_F(MarkdownSpanModelTest, IncrementalStylingMatchesTheWholeNote) {
    // The seed is fixed, so a failing note and step come up again on the next run.
    std::mt19937 random(20261217);
    // n must be at least 1, as the distribution needs a range that is not empty. Positions are
    // therefore picked with size() + 1, which also allows the end of the text and holds when the
    // text is empty.
    const auto pick = [&](qsizetype n) {
        return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random));
    };
    for (int note = 0; note < 40; ++note) {
        QString text;
        // The count is drawn once, before the loop: 1 to 60 pieces a note.
        for (int i = 0, n = int(pick(60)) + 1; i < n; ++i) text += pieces[pick(pieces.size())];
        MarkdownSpanModel model;
        std::optional<TextRange> selection = TextRange{0, 0};
        model.update(text, selection, parser, F);
        expectWhole(model, text, selection, QStringLiteral("note %1 opened").arg(note));
        for (int step = 0; step < 60; ++step) {
            // 0 to 5 edit the text, 6 to 8 move the selection, and 9 takes it away or brings it
            // back.
            const int what = int(pick(10));
            if (what < 6) {
                // An edit: a deletion, an insertion, or both, anywhere.
                const qsizetype at = pick(text.size() + 1);
                // 0 replaces, 1 only deletes, and 2 to 5 only insert. At most 29 characters go,
                // and never more than are left after the position.
                const qsizetype removed = what < 2 ? std::min<qsizetype>(pick(30), text.size() - at) : 0;
                const QString inserted = what == 1 ? QString() : pieces[pick(pieces.size())];
                text.replace(at, removed, inserted);
                // The caret lands behind the inserted text, as it does when typing.
                selection = TextRange{std::min<qsizetype>(at + inserted.size(), text.size()), 0};
            } else if (what < 9) {
                const qsizetype from = pick(text.size() + 1);
                // 6 and 7 set a bare caret; 8 selects up to 79 characters, which may reach over
                // several lines.
                selection =
                    TextRange{from, what == 8 ? std::min<qsizetype>(pick(80), text.size() - from) : 0};
            } else {
                selection = selection ? std::nullopt : std::optional(TextRange{0, 0});
            }
            model.update(text, selection, parser, F);
            expectWhole(model, text, selection, QStringLiteral("note %1 step %2").arg(note).arg(step));
            // Stops at the first difference, since the later steps build on the same model and
            // would only repeat it.
            if (HasFatalFailure()) return;
        }
    }
}

// A caret move restyles only the lines whose markup it reveals or hides; an edit of one line in a
// long note restyles that line, not the note.
TEST_F(MarkdownSpanModelTest, ChangesReachOnlyTheLinesTheyAffect) {
    QString text;
    // Each line carries its own index, and every fourth is a heading, so the numbers searched for
    // below are also the line numbers expected from update.
    for (int i = 0; i < 400; ++i)
        text +=
            i % 4 == 0 ? QStringLiteral("## Section %1\n").arg(i) : QStringLiteral("plain prose %1\n").arg(i);
    MarkdownSpanModel model;
    const qsizetype line100 = text.indexOf(QStringLiteral("## Section 100"));
    const qsizetype line300 = text.indexOf(QStringLiteral("## Section 300"));
    model.update(text, TextRange{line100, 0}, parser, F);
    // The first update put the caret on heading 100, so this move hides the markup there and
    // reveals it on 300.
    EXPECT_EQ(model.update(text, TextRange{line300, 0}, parser, F), (QList<qsizetype>{100, 300}));
    EXPECT_EQ(model.update(text, TextRange{line300 + 2, 0}, parser, F), QList<qsizetype>{})
        << "still on the same heading";

    const qsizetype prose = text.indexOf(QStringLiteral("plain prose 201"));
    text.insert(prose, u'x');
    // The caret was still on heading 300 before the edit, so that line changes as well although
    // its text did not.
    EXPECT_EQ(model.update(text, TextRange{prose + 1, 0}, parser, F), (QList<qsizetype>{201, 300}))
        << "the edited line, and the heading the caret left";

    // Opening a fence restyles every line down to the end of the note.
    text.insert(prose, QStringLiteral("```\n"));
    EXPECT_LE(model.update(text, TextRange{prose + 4, 0}, parser, F).size(), 3)
        << "an unclosed fence styles nothing";
    text.append(QStringLiteral("```"));
    EXPECT_GE(model.update(text, TextRange{prose + 4, 0}, parser, F).size(), model.lineCount() - 202);
    expectWhole(model, text, TextRange{prose + 4, 0}, QStringLiteral("fenced"));
}

TEST_F(MarkdownSpanModelTest, LinkAndSuggestionLookups) {
    const QString text = QStringLiteral("see Rom\n8:28 and [[John 3:16]]\n");
    MarkdownSpanModel model;
    model.update(text, std::nullopt, parser, F);
    const MarkdownSpans whole = MarkdownSpans::build(text, std::nullopt, parser, F);
    // Runs to text.size() inclusive, because a caret can stand behind the last character.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        EXPECT_EQ(model.styleAt(i), whole.styleAt(i)) << i;
        EXPECT_EQ(model.linkRangeAt(i), whole.linkRangeAt(i)) << i;
        EXPECT_EQ(model.suggestionRangeAt(i), whole.suggestionRangeAt(i)) << i;
    }
    // Rom starts at 4, and its three letters, the line end and 8:28 make 8 characters; position 5
    // lies inside the first line's part.
    EXPECT_EQ(model.suggestionRangeAt(5), (TextRange{4, 8}))
        << "a reference over a line end is one suggestion";
}
