#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace desk {

// A stretch of a text in UTF-16 code units.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

// Text helpers of the research results; pure, callable from any thread.
class ResearchExcerpt {
public:
    // Markdown reduced to one line: inline links keep their label, asterisks go, white space runs
    // become one space, the ends are trimmed. Nothing else of Markdown is touched.
    static QString plainExcerpt(const QString& markdown);
    // A full-text snippet of Markdown made plain: plainExcerpt, and the links the snippet cut at its
    // start or end (a label without its "[", a target without its ")") keep only what is left of
    // their label, so no link syntax or verse address reaches the reader.
    static QString plainSnippet(const QString& snippet);

    // The words of `passage` (runs of ASCII letters, digits and "'") whose lower-cased form begins
    // with one of `terms`, in text order. Terms are compared as given, so one holding a capital
    // never matches.
    static QList<TextRange> emphasised(const QString& passage, const QStringList& terms);
};

}  // namespace desk
