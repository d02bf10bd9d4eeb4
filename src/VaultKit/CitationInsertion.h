#pragma once
#include <QString>

#include <optional>

namespace VaultKit {

// Citation callouts: "> [!cite] Henry on Rom 8:28" and the quoted text, one line per line.
class CitationInsertion {
public:
    static constexpr QStringView marker = u"[!cite]";

    // The callout; empty when the quote is only blanks and line ends.
    static QString block(const QString& source, const std::optional<QString>& context, const QString& quote);
    // "Henry on Rom 8:28"; the source alone without a context (an empty one counts as none).
    static QString sourceLine(const QString& source, const std::optional<QString>& context);
};

}  // namespace VaultKit
