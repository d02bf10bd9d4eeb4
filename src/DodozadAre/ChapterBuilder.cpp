/*
 * Turns one chapter into a formatted QTextDocument. build() gathers the header paragraphs, walks
 * the blocks in order, hands each to the method for its kind, and ends with the navigation links
 * if there are any. Paragraphs wait as Para values, their text held as runs in StyledText, until
 * join() writes them out. The wait matters: red letters, verse identifiers and gloss marks are
 * laid over the text by offset, and verses and anchors are filled in once a block's paragraphs
 * exist. Font sizes follow the body size, and colours are resolved for one appearance.
 */
#include "DodozadAre/ChapterBuilder.h"

#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/WholeWord.h"
#include "corpus/Canon.h"

#include <QFontMetricsF>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextFrame>
#include <algorithm>

namespace DodozadAre {

using dialogue_format::Block;
using dialogue_format::BlockKind;
namespace Attr = ChapterTextAttributes;

// A paragraph's text under construction: runs of text with their formats, so that ranges (red
// letters, glosses, verse marks) can be laid over it before it goes into the document.
class ChapterBuilder::StyledText {
public:
    // A stretch of text under a single format. Runs are kept in reading order, and their sizes add
    // up to length_.
    struct Run {
        QString text;
        QTextCharFormat format;
    };

    void append(const QString& text, const QTextCharFormat& format) {
        if (text.isEmpty()) return;
        // A line break inside a block's text stays a break inside its paragraph; the document
        // would otherwise start a new paragraph. One for one, so offsets keep their meaning.
        QString normalized = text;
        for (QChar& c : normalized)
            if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
        // The size has to be taken before the text is moved into the run on the next line.
        length_ += normalized.size();
        runs_.append({std::move(normalized), format});
    }

    // Merges a format over [start, start + length), splitting runs at the ends.
    void merge(qsizetype start, qsizetype length, const QTextCharFormat& format) {
        if (length <= 0) return;
        const qsizetype end = start + length;
        QList<Run> out;
        // One range can cut at most two runs, one at each end, so two extra places are enough.
        out.reserve(runs_.size() + 2);
        qsizetype position = 0;
        for (Run& run : runs_) {
            const qsizetype runStart = position, runEnd = position + run.text.size();
            position = runEnd;
            // Ranges are half-open: a run that ends exactly at `start` or begins exactly at `end`
            // is untouched and passes through whole.
            if (runEnd <= start || runStart >= end) {
                out.append(std::move(run));
                continue;
            }
            // The cut points are offsets within this run. For a run of 10 units at position 20 and
            // a merge over [23, 27), a is 3 and b is 7, which leaves pieces of 3, 4 and 3 units,
            // only the middle one reformatted.
            const qsizetype a = std::max(start, runStart) - runStart, b = std::min(end, runEnd) - runStart;
            if (a > 0) out.append({run.text.left(a), run.format});
            Run middle{run.text.mid(a, b - a), run.format};
            // Merging replaces only the properties that the new format sets; font, colour and
            // earlier marks it does not mention survive. That is how a gloss can lie over red
            // letters.
            middle.format.merge(format);
            out.append(std::move(middle));
            if (b < run.text.size()) out.append({run.text.mid(b), run.format});
        }
        runs_ = std::move(out);
    }

    // Offsets into this string are the same ones merge() takes, so a position found by searching
    // it can be formatted directly.
    QString plain() const {
        QString text;
        text.reserve(length_);
        for (const Run& run : runs_) text += run.text;
        return text;
    }

    qsizetype length() const { return length_; }
    bool isEmpty() const { return length_ == 0; }
    const QList<Run>& runs() const { return runs_; }

private:
    QList<Run> runs_;
    qsizetype length_ = 0;
};

// A paragraph before it enters the document. join() turns these fields into block properties, and
// takes the top margin from spacingBefore, whatever margin `style` holds.
struct ChapterBuilder::Para {
    StyledText text;
    QTextBlockFormat style;
    double spacingBefore = 0;
    bool isDialogue = false;
    std::int64_t turn = -1;
    // The verse of the whole paragraph; −1 marks prose, whose verses are set run by run.
    std::optional<std::int64_t> verseID;
    // Set by build() on the first paragraph drawn for a verse, and left empty on headings, header
    // and footer.
    std::optional<std::int64_t> anchorVerse;
    std::optional<DynamicColor> railColor;
};

namespace {

QTextBlockFormat naturalStyle() {
    QTextBlockFormat style;
    style.setAlignment(Qt::AlignLeft);
    return style;
}

QTextBlockFormat centredStyle() {
    QTextBlockFormat style;
    style.setAlignment(Qt::AlignHCenter);
    return style;
}

// Qt takes proportional line height in percent, so a multiple of 1.4 is passed as 140.
void setLineHeightMultiple(QTextBlockFormat& style, double multiple) {
    style.setLineHeight(multiple * 100, QTextBlockFormat::ProportionalHeight);
}

// Indents as a first-line indent and a head indent (every other line), both from the leading
// edge; Qt indents every line by the left margin and the first by the text indent beyond it.
void setIndents(QTextBlockFormat& style, double firstLine, double head) {
    // With a first line at 12 and a head at 24, the margin is 24 and the text indent −12, which
    // hangs the wrapped lines. Equal values give a plain margin.
    style.setLeftMargin(head);
    style.setTextIndent(firstLine - head);
}

// The resolved colour paints the text, while the property keeps the unresolved one beside it. Both
// are set together, so merging this format over another run, as the red letters do, cannot leave
// the two out of step.
QTextCharFormat foregroundFormat(const DynamicColor& color, Appearance appearance) {
    QTextCharFormat format;
    format.setForeground(color.resolve(appearance));
    format.setProperty(Attr::foregroundToken, QVariant::fromValue(color));
    return format;
}

// Psalm 119's headings: a Hebrew letter and its name ("א ALEPH.").
bool isAcrostic(const QString& heading) {
    // front() must not be called on an empty string, hence the first test. Only the first
    // character is looked at.
    return !heading.isEmpty() && heading.front().script() == QChar::Script_Hebrew;
}

}  // namespace

// The verse whose number a paragraph shows last, if it shows one.
std::optional<std::int64_t> ChapterBuilder::lastVerseNumber(const StyledText& text) {
    std::optional<std::int64_t> found;
    // The number is recognised by its property and not by its digits, so numerals in the verse
    // text do not count. The loop runs on to the end because a prose paragraph can number several
    // verses.
    for (const StyledText::Run& run : text.runs())
        if (run.format.hasProperty(Attr::verseNumberTap))
            found = run.format.property(Attr::verseNumberTap).toLongLong();
    return found;
}

namespace {

// A format that holds a single property, meant to be merged over existing runs without touching
// their look.
QTextCharFormat intFormat(int property, std::int64_t value) {
    QTextCharFormat format;
    format.setProperty(property, Attr::integerValue(value));
    return format;
}

}  // namespace

// With a body size of 20, s_ is 2 and a font size written as 6.6 * s_ is 13.2. The palette is
// built from the member chapter_, since the parameter has been moved from by then; chapter_ must
// therefore be declared before palette_. Without a given appearance, the current one is read here.
ChapterBuilder::ChapterBuilder(dialogue_format::Chapter chapter, double bodySize,
                               std::optional<ChapterApparatus> apparatus,
                               std::optional<QString> previousLabel, std::optional<QString> nextLabel,
                               std::optional<Appearance> appearance)
    : chapter_(std::move(chapter)),
      palette_(chapter_),
      s_(bodySize / 10),
      bodySize_(bodySize),
      apparatus_(std::move(apparatus)),
      previousLabel_(std::move(previousLabel)),
      nextLabel_(std::move(nextLabel)),
      showRedLetter_(true),
      appearance_(appearance.value_or(Tokens::currentAppearance())) {}

// The whole font is applied first, since that also overwrites letter spacing; setting the kern
// earlier would lose it. With a kern of 0 the font's own spacing stands.
QTextCharFormat ChapterBuilder::runFormat(const QFont& font, const DynamicColor& color, double kern) const {
    QTextCharFormat format = foregroundFormat(color, appearance_);
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    if (kern != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(kern);
    }
    return format;
}

// Built on the first call and reused for each later number. The stored format depends on s_,
// bodySize_ and appearance_, so a change to one of them after that call would not show in the
// numbers.
QTextCharFormat ChapterBuilder::verseNumberFormat() const {
    if (!verseNumberFormat_) {
        const QFont font = Fonts::ui(6 * s_, QFont::DemiBold);
        QTextCharFormat format = runFormat(font, Tokens::accent(), 1.5 * s_);
        // Raised by a third of the body size; Qt takes the offset as a share of the run's height.
        const double height = QFontMetricsF(font).height();
        // With a body size of 20 and a font height of 15, the offset is 0.33 * 20 / 15 * 100, or
        // 44 percent. The test guards the division against a font that reports no height.
        if (height > 0) format.setBaselineOffset(0.33 * bodySize_ / height * 100);
        verseNumberFormat_ = format;
    }
    return *verseNumberFormat_;
}

void ChapterBuilder::appendVerseNumber(StyledText& text, std::int64_t verse) const {
    QTextCharFormat format = verseNumberFormat();
    format.setProperty(Attr::verseNumberTap, Attr::integerValue(verse));
    const QString digits = QString::number(verse);
    // The kern is the space between the number and its text. Qt spaces out every letter of a run,
    // which would pull the digits of "10" apart: only the last digit carries it.
    QTextCharFormat leading = format;
    leading.setFontLetterSpacing(0);
    // For 119 this adds "11" and then "9". For a single digit the first part is empty and append()
    // drops it. Both parts carry the verse in verseNumberTap, so the whole number answers to it.
    text.append(digits.chopped(1), leading);
    text.append(digits.right(1), format);
}

std::unique_ptr<QTextDocument> ChapterBuilder::build() const {
    auto document = std::make_unique<QTextDocument>();
    build(*document);
    return document;
}

void ChapterBuilder::build(QTextDocument& document) const {
    QList<Para> paras = headerParas();
    std::int64_t previousVerse = -1;
    // The first change of speaker raises this to 0. It numbers the turns of the whole chapter and
    // is never reset between scenes.
    std::int64_t turn = -1;
    std::optional<QString> previousSpeaker;
    std::optional<QString> previousItem;
    std::optional<std::int64_t> lastNumbered;
    std::optional<std::int64_t> lastAnchored;

    const QList<Block>& blocks = chapter_.blocks;
    for (qsizetype i = 0; i < blocks.size();) {
        const Block& block = blocks[i];
        const bool newVerse = block.v != previousVerse;
        // Numbered until a block of the verse has actually shown its number.
        const bool numberDue = newVerse || lastNumbered != block.v;
        if (newVerse) {
            // A title the typeset header already shows as its subtitle is not printed twice.
            const auto heading = chapter_.headings.constFind(block.v);
            if (heading != chapter_.headings.cend() && !heading->isEmpty() &&
                !(block.v == 1 && *heading == chapter_.display.subtitle))
                paras.append(headingPara(*heading, isAcrostic(*heading)));
        }
        // Taken after the heading is added, so the loops below, which start at this index, give
        // the heading neither a verse nor an anchor.
        const qsizetype count = paras.size();
        // The prose case may move this further, past the blocks it takes into its paragraph.
        // Starting at i + 1 means the loop always advances.
        qsizetype next = i + 1;
        switch (block.kind) {
            case BlockKind::narr:
                paras.append(narrationPara(block, numberDue));
                previousSpeaker.reset();
                break;
            case BlockKind::list: {
                Para para = narrationPara(block, numberDue);
                // A new item gets a wider gap than the paragraph's usual one: with s_ at 2, the
                // space grows from 8 to 14. The first item and further blocks of the same item
                // keep 8.
                if (block.item && previousItem && *block.item != *previousItem)
                    para.spacingBefore = std::max(para.spacingBefore, 7 * s_);
                previousItem = block.item;
                paras.append(std::move(para));
                previousSpeaker.reset();
                break;
            }
            case BlockKind::prose:
                if (block.paren.value_or(false)) {
                    paras.append(prosePara({block}, true));
                } else {
                    QList<Block> run{block};
                    // Neighbouring prose blocks of the same unit flow into one paragraph. A
                    // parenthetical block ends the run and stands in a paragraph of its own.
                    while (next < blocks.size() && blocks[next].kind == BlockKind::prose &&
                           blocks[next].unit == block.unit && !blocks[next].paren.value_or(false))
                        run.append(blocks[next++]);
                    paras.append(prosePara(run, false));
                }
                previousSpeaker.reset();
                break;
            case BlockKind::attrib:
            case BlockKind::speech: {
                // Narration, lists, prose and poetry clear previousSpeaker, so a named speaker who
                // resumes after one of them starts a new turn. An attribution followed by speech
                // of the same speaker stays within one turn.
                const bool changed = block.sp != previousSpeaker;
                if (changed) ++turn;
                paras.append(dialogueParas(block, numberDue, turn, changed));
                previousSpeaker = block.sp;
                break;
            }
            case BlockKind::poetry:
                paras.append(poetryParas(block, numberDue));
                previousSpeaker.reset();
                break;
        }
        // Only paragraphs without a value are filled. Prose already holds −1 and keeps it, which
        // stops join() from laying a single verse over the whole paragraph.
        for (qsizetype k = count; k < paras.size(); ++k)
            if (!paras[k].verseID) paras[k].verseID = block.v;
        // A verse whose first block drew nothing is anchored by its next block.
        if ((newVerse || lastAnchored != block.v) && paras.size() > count) {
            paras[count].anchorVerse = block.v;
            lastAnchored = block.v;
        }
        for (qsizetype k = count; k < paras.size(); ++k)
            if (const auto number = lastVerseNumber(paras[k].text)) lastNumbered = *number;
        previousVerse = block.v;
        i = next;
    }
    if (auto footer = footerPara()) paras.append(std::move(*footer));
    join(paras, document);
}

// Gives the book label and the chapter line in every case, and the subtitle only when there is
// one. The list is never empty, so join() always has the label to put in the document's first
// block.
QList<ChapterBuilder::Para> ChapterBuilder::headerParas() const {
    const auto& display = chapter_.display;
    QList<Para> paras;

    // One book label in every chapter, typeset or plain: the book's name ("JOHN"), not the long
    // title a typeset file may carry.
    const QString bookLabel = chapter_.book.isEmpty() ? display.bookTitle : chapter_.book;
    Para title;
    title.text.append(bookLabel.toUpper(),
                      runFormat(Fonts::ui(6.6 * s_, QFont::DemiBold), Tokens::muted(), 1.452 * s_));
    title.style = centredStyle();
    title.spacingBefore = 0;
    paras.append(std::move(title));

    Para chapterLine;
    const corpus::Book* book = corpus::Canon::shared().bookNamed(chapter_.book);
    // A book the canon does not know by this name is judged by its slug instead, so the null
    // pointer is not followed.
    const bool psalm = book ? corpus::Canon::isPsalter(book->num)
                            : corpus::Canon::slugOf(chapter_.book) == QStringLiteral("psalms");
    chapterLine.text.append(psalm ? QStringLiteral("Psalm ") : QStringLiteral("Chapter "),
                            runFormat(Fonts::reading(false, 30 * s_, QFont::Bold), Tokens::ink()));
    // A psalm shows its plain number, whatever the chapter's display text says. Without a positive
    // number the display text is used, as it is for other books.
    chapterLine.text.append(
        psalm && chapter_.chapter > 0 ? QString::number(chapter_.chapter) : display.chapterDisplay,
        runFormat(Fonts::reading(true, 30 * s_, QFont::DemiBold), Tokens::accent()));
    chapterLine.style = centredStyle();
    chapterLine.spacingBefore = 4 * s_;
    paras.append(std::move(chapterLine));

    if (!display.subtitle.isEmpty()) {
        Para subtitle;
        subtitle.text.append(display.subtitle, runFormat(Fonts::reading(true, 10.5 * s_), Tokens::subtle()));
        subtitle.style = centredStyle();
        subtitle.style.setBottomMargin(24 * s_);
        subtitle.spacingBefore = 2 * s_;
        paras.append(std::move(subtitle));
    }
    return paras;
}

ChapterBuilder::Para ChapterBuilder::headingPara(const QString& heading, bool acrostic) const {
    // Belongs to no verse: copying, focusing and the margin read the verse below it.
    Para para;
    if (acrostic) {
        para.text.append(heading, runFormat(Fonts::ui(8 * s_, QFont::DemiBold), Tokens::accent(), 1.2 * s_));
        para.style = centredStyle();
        // The Hebrew letter would otherwise turn the line right to left: "ALEPH. א".
        para.style.setLayoutDirection(Qt::LeftToRight);
        para.spacingBefore = 14 * s_;
    } else {
        para.text.append(heading, runFormat(Fonts::reading(true, 0.9 * bodySize_), Tokens::subtle()));
        para.style = naturalStyle();
        setLineHeightMultiple(para.style, 1.3);
        para.spacingBefore = 6 * s_;
    }
    return para;
}

// Draws both narr and list blocks. build() passes numberDue as `newVerse`, so it can be true for a
// later block of a verse that has not shown its number yet.
ChapterBuilder::Para ChapterBuilder::narrationPara(const Block& block, bool newVerse) const {
    Para para;
    if (newVerse) appendVerseNumber(para.text, block.v);
    // Span offsets count from the start of the text, but merge() counts from the start of the
    // paragraph. For verse 12 the digits take 2 units, so a span at 5 is coloured from 7.
    const qsizetype prefix = para.text.length();
    const QString text = block.text.value_or(QString());
    para.text.append(text, runFormat(Fonts::reading(false, bodySize_), Tokens::ink()));

    if (showRedLetter_ && apparatus_) {
        const auto spans = apparatus_->redSpansByVerse.constFind(block.v);
        if (spans != apparatus_->redSpansByVerse.cend()) {
            const std::int64_t n = text.size();
            const QTextCharFormat red = foregroundFormat(Tokens::redLetter(), appearance_);
            for (const RedSpan& span : *spans) {
                // Spans come from outside: clip them to the text, in arithmetic that cannot wrap.
                const std::int64_t start = std::max<std::int64_t>(0, std::min(span.start, n));
                // With 20 units of text, a span at 15 of length 10 is cut to 5. One at 25 is moved
                // to 20, is left with length 0 and is skipped.
                const std::int64_t length = std::min(n - start, span.length);
                if (length > 0) para.text.merge(prefix + start, length, red);
            }
        }
    }

    para.style = naturalStyle();
    setLineHeightMultiple(para.style, 1.4);
    para.spacingBefore = 4 * s_;
    return para;
}

ChapterBuilder::Para ChapterBuilder::prosePara(const QList<Block>& run, bool parenthetical) const {
    const double size = parenthetical ? 9.4 * s_ : bodySize_;
    const DynamicColor& color = parenthetical ? Tokens::parenthetical() : Tokens::ink();
    Para para;
    std::int64_t lastVerse = -1;
    for (const Block& block : run) {
        const QTextCharFormat prose = runFormat(Fonts::reading(false, size), color);
        if (!para.text.isEmpty()) para.text.append(QStringLiteral(" "), prose);
        // Several blocks of one verse in a run show its number once, before the first of them.
        if (block.v != lastVerse) {
            appendVerseNumber(para.text, block.v);
            lastVerse = block.v;
        }
        // Taken after the joining space and the number, so neither falls inside the range that
        // gets the verse identifier and is searched for glosses.
        const qsizetype start = para.text.length();
        QString text = block.text.value_or(QString());
        // The connective is set apart only when the text really begins with it. It is then cut
        // from the text, so its words appear once and the offsets still add up to the full text.
        if (block.conn && !block.conn->isEmpty() && text.startsWith(*block.conn)) {
            para.text.append(*block.conn, runFormat(Fonts::readingSmallCaps(size, QFont::DemiBold),
                                                    Tokens::connective(), 0.02 * size));
            text = text.mid(block.conn->size());
        }
        para.text.append(text, prose);
        const qsizetype end = para.text.length();
        para.text.merge(start, end - start, intFormat(Attr::verseID, block.v));
        // Glosses are marked here, block by block, because join() marks them only in paragraphs
        // that belong to a single verse.
        markGlosses(para.text, block.v, start, end);
    }
    para.style = naturalStyle();
    setLineHeightMultiple(para.style, 1.4);
    if (parenthetical) setIndents(para.style, 11 * s_, 11 * s_);
    para.spacingBefore = 4 * s_;
    para.verseID = -1;
    return para;
}

// The common look of attributions and speech. Callers adjust the result afterwards: verse lines
// replace the indents, and attributions and unlined speech set their own spacing.
ChapterBuilder::Para ChapterBuilder::railStyle(StyledText text, std::int64_t turn,
                                               const DynamicColor& railColor) const {
    Para para;
    para.text = std::move(text);
    para.style = naturalStyle();
    setIndents(para.style, 8 * s_, 8 * s_);
    para.style.setRightMargin(8 * s_);
    setLineHeightMultiple(para.style, 1.4);
    para.railColor = railColor;
    para.isDialogue = true;
    para.turn = turn;
    para.spacingBefore = 0;
    return para;
}

QList<ChapterBuilder::Para> ChapterBuilder::dialogueParas(const Block& block, bool newVerse,
                                                          std::int64_t turn, bool changed) const {
    const std::int64_t scene = chapter_.sceneOf.value(block.v, 0);
    // The colour depends on the speaker and on the scene the verse belongs to; a verse not listed
    // counts as scene 0. A block without a speaker gets the neutral grey.
    const DynamicColor rail = block.sp ? palette_.color(*block.sp, scene) : Tokens::standardGray();
    QList<Para> paras;

    if (block.kind == BlockKind::attrib) {
        StyledText text;
        if (newVerse) appendVerseNumber(text, block.v);
        text.append(block.text.value_or(QString()),
                    runFormat(Fonts::reading(true, 9 * s_), Tokens::attribution()));
        Para para = railStyle(std::move(text), turn, rail);
        para.spacingBefore = changed ? 6 * s_ : 0;
        para.style.setBottomMargin(0);
        paras.append(std::move(para));
        return paras;
    }

    // The flag colours the whole speech. The spans of the apparatus are read only for narration.
    const bool red = block.christ.value_or(false) && showRedLetter_;
    const QTextCharFormat speech =
        runFormat(Fonts::reading(false, bodySize_), red ? Tokens::redLetter() : Tokens::ink());
    if (block.lines) {
        for (qsizetype i = 0; i < block.lines->size(); ++i) {
            const auto& line = (*block.lines)[i];
            StyledText text;
            if (i == 0 && newVerse) appendVerseNumber(text, block.v);
            text.append(line.text, speech);
            Para para = railStyle(std::move(text), turn, rail);
            const bool indented = line.indent != 0;
            // Wrapped text hangs 12 * s_ beyond the line's own start, so it cannot be taken for a
            // new line of verse. These values replace the equal indents set by railStyle().
            setIndents(para.style, indented ? 26 * s_ : 12 * s_, indented ? 38 * s_ : 24 * s_);
            setLineHeightMultiple(para.style, 1.4);
            para.spacingBefore = 0;
            paras.append(std::move(para));
        }
        return paras;
    }

    StyledText text;
    if (newVerse) appendVerseNumber(text, block.v);
    text.append(block.text.value_or(QString()), speech);
    Para para = railStyle(std::move(text), turn, rail);
    para.spacingBefore = 1.5 * s_;
    paras.append(std::move(para));
    return paras;
}

QList<ChapterBuilder::Para> ChapterBuilder::poetryParas(const Block& block, bool newVerse) const {
    QList<Para> paras;
    // The book name is compared exactly, not by slug: another spelling would print the poetry
    // without its labels.
    const bool labelled = block.voice && chapter_.book == QStringLiteral("Song of Solomon");
    if (labelled) {
        Para label;
        label.text.append(QStringLiteral("[") + block.voice->toUpper(),
                          runFormat(Fonts::ui(7.8 * s_, QFont::Bold), Tokens::accent(), 0.702 * s_));
        // The label reads "[VOICE → to]", or "[VOICE]" when no one is addressed; only the voice is
        // put in capitals.
        if (block.to) {
            label.text.append(QStringLiteral(" \u2192 "),
                              runFormat(Fonts::ui(7.8 * s_), Tokens::connective()));
            label.text.append(*block.to, runFormat(Fonts::reading(true, 7.6 * s_), Tokens::subtle()));
        }
        label.text.append(QStringLiteral("]"), runFormat(Fonts::ui(7.8 * s_, QFont::Bold), Tokens::accent()));
        label.style = naturalStyle();
        label.spacingBefore = 4 * s_;
        paras.append(std::move(label));
    }

    if (block.lines) {
        const QTextCharFormat poetry = runFormat(Fonts::reading(false, bodySize_), Tokens::ink());
        const qsizetype count = block.lines->size();
        for (qsizetype i = 0; i < count; ++i) {
            const auto& line = (*block.lines)[i];
            Para para;
            // A speaker's label does not stand in for the number: the verse is numbered beneath it.
            if (i == 0 && newVerse) appendVerseNumber(para.text, block.v);
            para.text.append(line.text, poetry);
            para.style = naturalStyle();
            const bool indented = line.indent != 0;
            setIndents(para.style, indented ? 23 * s_ : 9 * s_, indented ? 35 * s_ : 21 * s_);
            setLineHeightMultiple(para.style, 1.4);
            // The space above the block goes to its first paragraph. When a label is printed it
            // has already taken that space, and the first line follows closely.
            para.spacingBefore = (i == 0 && !labelled) ? 4 * s_ : 0;
            if (i == count - 1 && block.standalone.value_or(false)) para.style.setBottomMargin(9 * s_);
            paras.append(std::move(para));
        }
    }
    // A block without lines or label gives an empty list. build() then leaves the verse unanchored
    // and unnumbered for its next block to pick up.
    return paras;
}

std::optional<ChapterBuilder::Para> ChapterBuilder::footerPara() const {
    if (!previousLabel_ && !nextLabel_) return std::nullopt;
    const QTextCharFormat link = runFormat(Fonts::ui(8 * s_, QFont::DemiBold), Tokens::accent(), 0.3);
    Para para;
    if (previousLabel_) {
        QTextCharFormat format = link;
        // The delta tells the two links apart within one paragraph: −1 for the previous chapter, 1
        // for the next. The separator between them carries none.
        format.merge(intFormat(Attr::chapterNavDelta, -1));
        para.text.append(QStringLiteral("\u2190 ") + *previousLabel_, format);
    }
    if (previousLabel_ && nextLabel_)
        para.text.append(QStringLiteral("      \u00B7      "),
                         runFormat(Fonts::ui(8 * s_, QFont::DemiBold), Tokens::rule()));
    if (nextLabel_) {
        QTextCharFormat format = link;
        format.merge(intFormat(Attr::chapterNavDelta, 1));
        para.text.append(*nextLabel_ + QStringLiteral(" \u2192"), format);
    }
    para.style = centredStyle();
    para.spacingBefore = 30 * s_;
    return para;
}

// Also finishes the paragraphs on the way, merging verse identifiers and gloss marks into their
// runs, so `paras` is changed and is not meant to be joined twice.
void ChapterBuilder::join(QList<Para>& paras, QTextDocument& document) const {
    // The root frame carries the column geometry the view gave it; keeping it through the clear lets
    // the new text be laid out once, at its final width, instead of again when the view reapplies it.
    const QTextFrameFormat rootFormat = document.rootFrame()->frameFormat();
    document.clear();
    document.rootFrame()->setFrameFormat(rootFormat);
    document.setUndoRedoEnabled(false);
    document.setDocumentMargin(0);
    const QTextCharFormat body = runFormat(Fonts::reading(false, bodySize_), Tokens::ink());
    document.setDefaultFont(body.font());

    QTextCursor cursor(&document);
    // Grouping the insertions lets the document report one change at the end instead of one for
    // each paragraph and run.
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < paras.size(); ++i) {
        Para& para = paras[i];
        QTextBlockFormat style = para.style;
        style.setTopMargin(para.spacingBefore);
        if (para.isDialogue) style.setProperty(Attr::railTurn, Attr::integerValue(para.turn));
        if (para.railColor) style.setProperty(Attr::railColor, QVariant::fromValue(*para.railColor));
        // Leaves out header, heading and footer paragraphs, which have no verse, and prose, which
        // holds −1. For the rest the identifier covers the whole paragraph, verse number included.
        if (para.verseID && *para.verseID > 0) {
            style.setProperty(Attr::verseID, Attr::integerValue(*para.verseID));
            para.text.merge(0, para.text.length(), intFormat(Attr::verseID, *para.verseID));
            markGlosses(para.text, *para.verseID, 0, para.text.length());
        }
        if (para.anchorVerse) style.setProperty(Attr::verseAnchor, Attr::integerValue(*para.anchorVerse));

        // A cleared document still holds one empty block. The first paragraph takes it over;
        // inserting a block here would leave an empty line above the title.
        if (i == 0) {
            cursor.setBlockFormat(style);
            cursor.setBlockCharFormat(body);
        } else {
            cursor.insertBlock(style, body);
        }
        for (const auto& run : para.text.runs()) cursor.insertText(run.text, run.format);
    }
    cursor.endEditBlock();
}

void ChapterBuilder::markGlosses(StyledText& text, std::int64_t verse, qsizetype from, qsizetype to) const {
    if (!apparatus_) return;
    const auto glosses = apparatus_->glossesByVerse.constFind(verse);
    if (glosses == apparatus_->glossesByVerse.cend() || glosses->isEmpty()) return;
    // Cutting at `to` keeps the search out of later text, and since nothing is cut at the front,
    // the positions found still fit merge().
    const QString plain = text.plain().left(to);
    for (const Gloss& gloss : *glosses) {
        // The archaic words carry ’ and æ: a word boundary is Unicode-aware.
        const qsizetype at = wholeWordAt(plain, gloss.word, from);
        // A glossed word that does not occur in this stretch is passed over, as when another block
        // of the verse holds it. Otherwise only the one place found is marked.
        if (at < 0) continue;
        // The format sets no font or text colour, so the word keeps its own look, red letters
        // included, and gains only the dotted line and the gloss data.
        QTextCharFormat format;
        format.setUnderlineStyle(QTextCharFormat::DotLine);
        format.setUnderlineColor(Tokens::muted().resolve(appearance_));
        format.setProperty(Attr::underlineToken, QVariant::fromValue(Tokens::muted()));
        format.setProperty(Attr::glossWord, gloss.word);
        format.setProperty(Attr::glossDefinition, gloss.shortText);
        format.setProperty(Attr::glossWebster, gloss.webster);
        if (!gloss.source.isEmpty()) format.setProperty(Attr::glossSource, gloss.source);
        text.merge(at, gloss.word.size(), format);
    }
}

}  // namespace DodozadAre
