#pragma once
#include "VaultKit/ReferenceParser.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace VaultKit {

// Completion of wikilink targets while the writer types after "[[": where the partial target is,
// and what to offer for it (scripture references first, then note titles).
namespace WikilinkCompletion {

// The partial target before the caret: from just after the last "[[" on the caret's line to the
// caret, when no "]" follows that "[[". None otherwise, and for a caret outside the text.
std::optional<TextRange> range(const QString& text, qsizetype caret);

// Reference completions, then the titles containing the query (case-insensitive), without repeats,
// stopping at 12 entries; none when nothing qualifies. A query with a "/" is a folder path: the
// note paths (vault-relative, without ".md") containing it are offered instead of titles.
std::optional<QStringList> completions(const QString& partial, const ReferenceParser& parser,
                                       const QStringList& titles, const QStringList& paths = {});

// Book names for a partial book ("joh"), or "Book chapter" and "Book chapter:1" for a partial
// chapter ("John 3"), or the reference as typed with its verse ("John 3:16"); none otherwise.
std::optional<QStringList> referenceCompletions(const QString& partial, const ReferenceParser& parser);

const QRegularExpression& referenceRegex();

constexpr qsizetype maximumCount = 12;

}  // namespace WikilinkCompletion
}  // namespace VaultKit
