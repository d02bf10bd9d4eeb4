#pragma once
#include "VaultKit/ReferenceParser.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace VaultKit {

// One Markdown element of a note's text as the live editor styles it: what it is, where it lies,
// and which of its characters are markup that may be hidden while the caret is away.
struct MarkdownElement {
    enum class Type {
        heading,
        verseCallout,
        citeCallout,
        wikilink,
        bold,
        italic,
        code,
        quote,
        callout,
        verseNumber
    };

    struct Kind {
        Type type = Type::bold;
        int level = 0;                 // heading: 1–6
        QString label;                 // verseCallout, citeCallout; callout: its title (may be empty)
        QString target;                // wikilink; callout: its type word ("note", "tip", …)
        std::optional<QString> alias;  // wikilink
        bool operator==(const Kind&) const = default;

        static Kind heading(int level) { return {Type::heading, level, {}, {}, {}}; }
        static Kind verseCallout(QString label) { return {Type::verseCallout, 0, std::move(label), {}, {}}; }
        static Kind citeCallout(QString label) { return {Type::citeCallout, 0, std::move(label), {}, {}}; }
        static Kind callout(QString type, QString title) {
            return {Type::callout, 0, std::move(title), std::move(type), {}};
        }
        static Kind wikilink(QString target, std::optional<QString> alias) {
            return {Type::wikilink, 0, {}, std::move(target), std::move(alias)};
        }
        static Kind of(Type type) { return {type, 0, {}, {}, {}}; }
    };

    Kind kind;
    TextRange range;             // the whole element, UTF-16 code units
    QList<TextRange> concealed;  // markup hidden while the caret is elsewhere
    bool operator==(const MarkdownElement&) const = default;

    // Every element of the text: all headings, then bold, italic and code spans, quote lines, verse
    // callouts, cite callouts, other callouts ("> [!note] Title" and its ">" lines), verse numbers
    // ("^28^", as the verse insert numbers its lines) and wikilinks, each group in text order. Nothing is
    // excluded: elements inside fenced code, inside or overlapping others are all reported.
    static QList<MarkdownElement> scan(const QString& text);

    static const QRegularExpression& headingRegex();
    static const QRegularExpression& boldRegex();
    static const QRegularExpression& italicRegex();
    static const QRegularExpression& codeRegex();
    static const QRegularExpression& quoteRegex();
    static const QRegularExpression& verseCalloutRegex();
    static const QRegularExpression& citeCalloutRegex();
    static const QRegularExpression& calloutRegex();
    static const QRegularExpression& verseNumberRegex();
    static const QRegularExpression& wikilinkRegex();
};

}  // namespace VaultKit

Q_DECLARE_TYPEINFO(VaultKit::MarkdownElement, Q_RELOCATABLE_TYPE);
