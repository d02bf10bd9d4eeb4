/*
 * Builds a quote block: a marker line naming the source, then the quoted lines, each behind ">".
 */
#include "VaultKit/CitationInsertion.h"

#include "VaultKit/ReferenceParser.h"

#include <QStringList>

namespace VaultKit {

QString CitationInsertion::sourceLine(const QString& source, const std::optional<QString>& context) {
    if (!context || context->isEmpty()) return source;
    return source + QStringLiteral(" on ") + *context;
}

QString CitationInsertion::block(const QString& source, const std::optional<QString>& context,
                                 const QString& quote) {
    const QString trimmed = quote.trimmed();
    if (trimmed.isEmpty()) return {};
    QStringList out{QStringLiteral("> ") + marker.toString() + u' ' + sourceLine(source, context)};
    // Indentation is dropped: inside a quote it would read as a code block.
    for (const QString& piece : trimmed.split(u'\n')) {
        const QString line = trimBlanks(piece);
        // A blank line keeps its ">" because a bare empty line would end the quote in Markdown:
        // "a", "", "b" become "> a", ">", "> b".
        out.append(line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line);
    }
    return out.join(u'\n');
}

}  // namespace VaultKit
