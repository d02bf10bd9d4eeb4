#pragma once
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace VaultKit {

// One styled stretch of inline Markdown: its visible text, the link it belongs to (empty for
// none) and its presentation intents.
struct InlineRun {
    enum Intent : unsigned { emphasis = 1, strong = 2, code = 4 };

    QString text;
    QString link;  // the destination exactly as written
    unsigned intents = 0;
    bool operator==(const InlineRun&) const = default;
};

// A strict reader of inline Markdown only: emphasis ("*a*", "_a_"), strong ("**a**", "__a__"),
// code spans and inline links "[label](destination)", with backslash escapes. Block syntax ("#",
// list and quote markers) is ordinary text and every space and line break is kept as written.
// An unmatched emphasis delimiter is plain text. The text is rejected as a whole (no partial
// result) when it holds a code span that is never closed, a link destination "](" with no
// closing ")", or emphasis and links nested more than `maxDepth` deep.
class InlineMarkdown {
public:
    static constexpr int maxDepth = 32;

    static std::optional<QList<InlineRun>> parse(QStringView text);
    // The runs' texts joined.
    static QString plainText(const QList<InlineRun>& runs);
};

}  // namespace VaultKit
