#pragma once
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/SpeakerPalette.h"
#include "DodozadAre/Tokens.h"
#include "dialogue_format/Chapter.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <optional>

namespace DodozadAre {

// Turns one typeset chapter and its optional apparatus into the styled text the reading view
// shows as is: a centred header, one paragraph per narration, prose run, attribution, speech line
// and poetry line, and an optional footer linking the neighbouring chapters. Verses are numbered,
// prose blocks of one unit merged into paragraphs, dialogue turns counted and given their rail
// colours, red letters and glossed words marked. Everything the view needs travels inside the text
// as the attributes of ChapterTextAttributes.
//
// A builder is made, asked once for its text and dropped. Its palette is fixed at creation and red
// letters are drawn unless the host passes the reader's "showRedLetter" off; the reading family is
// looked up at every run.
// Colours are resolved for one appearance (the application's, unless given) and carry their
// tokens, so ChapterTextAttributes::applyAppearance can re-colour the text without a rebuild.
// Sizes and spacings are in design points (pixels; see Fonts). Main thread only.
class ChapterBuilder {
public:
    ChapterBuilder(dialogue_format::Chapter chapter, double bodySize,
                   std::optional<ChapterApparatus> apparatus = {}, std::optional<QString> previousLabel = {},
                   std::optional<QString> nextLabel = {}, std::optional<Appearance> appearance = {});

    // The whole chapter as a new document (document margin 0, no undo history).
    std::unique_ptr<QTextDocument> build() const;
    // The same into an existing document, replacing its content.
    void build(QTextDocument& document) const;

    const dialogue_format::Chapter& chapter() const { return chapter_; }
    const SpeakerPalette& palette() const { return palette_; }
    double s() const { return s_; }  // the scale unit: bodySize / 10
    double bodySize() const { return bodySize_; }
    bool showRedLetter() const { return showRedLetter_; }
    ChapterBuilder& withRedLetters(bool show) {
        showRedLetter_ = show;
        return *this;
    }
    Appearance appearance() const { return appearance_; }

private:
    struct Para;
    class StyledText;

    QList<Para> headerParas() const;
    Para headingPara(const QString& heading, bool acrostic) const;
    Para narrationPara(const dialogue_format::Block& block, bool newVerse) const;
    void appendVerseNumber(StyledText& text, std::int64_t verse) const;
    static std::optional<std::int64_t> lastVerseNumber(const StyledText& text);
    Para prosePara(const QList<dialogue_format::Block>& run, bool parenthetical) const;
    QList<Para> dialogueParas(const dialogue_format::Block& block, bool newVerse, std::int64_t turn,
                              bool changed) const;
    Para railStyle(StyledText text, std::int64_t turn, const DynamicColor& railColor) const;
    QList<Para> poetryParas(const dialogue_format::Block& block, bool newVerse) const;
    std::optional<Para> footerPara() const;
    void join(QList<Para>& paras, QTextDocument& document) const;
    void markGlosses(StyledText& text, std::int64_t verse, qsizetype from, qsizetype to) const;

    QTextCharFormat runFormat(const QFont& font, const DynamicColor& color, double kern = 0) const;
    QTextCharFormat verseNumberFormat() const;

    dialogue_format::Chapter chapter_;
    SpeakerPalette palette_;
    double s_;
    double bodySize_;
    std::optional<ChapterApparatus> apparatus_;
    std::optional<QString> previousLabel_;
    std::optional<QString> nextLabel_;
    bool showRedLetter_;
    Appearance appearance_;
    mutable std::optional<QTextCharFormat> verseNumberFormat_;
};

}  // namespace DodozadAre
