#pragma once
#include "VaultKit/InlineMarkdown.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace VaultKit {

// Prose from the corpus (commentary notes, library sections, dictionary and lexicon articles)
// with its scripture references linked and its light Markdown read into runs.
class LinkedText {
public:
    // Autolinked and read as inline Markdown; a text the reader rejects comes back exactly as
    // given, as one unstyled, unlinked run. An empty text gives no runs.
    static QList<InlineRun> linkedText(const QString& text);
};

// What a click on a link in such prose does.
struct LinkTarget {
    enum class Kind { verse, system, ignored };
    Kind kind = Kind::ignored;
    std::int64_t verseID = 0;  // for `verse`
    bool operator==(const LinkTarget&) const = default;

    // "verse://<integer>" opens that verse; http, https and mailto links go to the desktop; every
    // other link is ignored: corpus modules are downloads, and handing file: or custom-scheme links
    // to the desktop could start programs.
    static LinkTarget classify(QStringView href);
};

}  // namespace VaultKit
