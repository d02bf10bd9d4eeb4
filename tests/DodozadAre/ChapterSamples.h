#pragma once
#include "DodozadAre/ChapterTextAttributes.h"
#include "dialogue_format/Chapter.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

// Small chapters for the builder tests, and a one-line-per-paragraph summary of a built text.
namespace samples {

using dialogue_format::Block;
using dialogue_format::BlockKind;
using dialogue_format::Chapter;
using dialogue_format::PoeticLine;

inline Block block(std::int64_t v, BlockKind kind, const QString& text = {}) {
    Block b;
    b.v = v;
    b.kind = kind;
    if (!text.isNull()) b.text = text;
    return b;
}
inline Block narr(std::int64_t v, const QString& text) { return block(v, BlockKind::narr, text); }
inline Block speech(std::int64_t v, const std::optional<QString>& sp, const QString& text) {
    Block b = block(v, BlockKind::speech, text);
    b.sp = sp;
    return b;
}
inline Block attrib(std::int64_t v, const std::optional<QString>& sp, const QString& text) {
    Block b = block(v, BlockKind::attrib, text);
    b.sp = sp;
    return b;
}
inline Block listItem(std::int64_t v, const std::optional<QString>& item, const QString& text) {
    Block b = block(v, BlockKind::list, text);
    b.item = item;
    return b;
}
inline Block prose(std::int64_t v, std::optional<std::int64_t> unit, const QString& text,
                   bool paren = false) {
    Block b = block(v, BlockKind::prose, text);
    b.unit = unit;
    if (paren) b.paren = true;
    return b;
}
inline Block poetry(std::int64_t v, const QList<PoeticLine>& lines) {
    Block b = block(v, BlockKind::poetry);
    b.lines = lines;
    return b;
}

inline Chapter chapter(const QList<Block>& blocks, const QString& book = "Genesis",
                       const QString& subtitle = {}) {
    Chapter c;
    c.book = book;
    c.chapter = 3;
    c.display = {"The Book", "III", subtitle, "BOOK 3"};
    c.blocks = blocks;
    return c;
}

// "text [tN] vV @A +B": the paragraph's text, its rail turn, paragraph verse, anchor and spacing
// before (in points; the tests build at body size 10, so s = 1 and the figures read as multiples
// of s).
inline QString summary(const QTextBlock& block) {
    namespace Attr = DodozadAre::ChapterTextAttributes;
    QString line = block.text();
    if (auto turn = Attr::blockTurn(block)) line += QString(" [t%1]").arg(*turn);
    if (auto verse = Attr::blockVerse(block)) line += QString(" v%1").arg(*verse);
    if (auto anchor = Attr::blockAnchor(block)) line += QString(" @%1").arg(*anchor);
    line += " +" + QString::number(std::round(block.blockFormat().topMargin() * 10) / 10);
    return line;
}

// Summaries of every paragraph after the first `skip` (the header).
inline QStringList summaries(const QTextDocument& document, int skip = 2) {
    QStringList lines;
    int index = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next(), ++index)
        if (index >= skip) lines << summary(b);
    return lines;
}

}  // namespace samples
