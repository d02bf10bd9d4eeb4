#pragma once
#include "corpus/ApparatusTypes.h"
#include "corpus/ScriptureTypes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace DodozadAre {

// What the reading view shows beside the words of one chapter. Verses are numbers within the
// chapter (a verse identifier modulo 1,000), the same numbers as a block's `v`.

// An archaic word glossed in a verse.
struct Gloss {
    QString word;       // as it stands in the verse
    QString shortText;  // its short definition ("short" is a C++ keyword)
    QString webster;    // its Webster entry; empty when there is none
    QString source;     // where the short definition comes from (the translators' margin, …)

    bool operator==(const Gloss&) const = default;
};
size_t qHash(const Gloss& gloss, size_t seed = 0);

// The topic tags shown in the right margin beside one verse.
struct MarginNote {
    struct Topic {
        QString id;  // the topic's identifier in the apparatus store
        QString name;
        bool operator==(const Topic&) const = default;
    };
    QList<Topic> right;

    bool operator==(const MarginNote&) const = default;
};

// Stretches of a verse's plain text that are words of Christ, in UTF-16 units from the start of
// the verse text, ascending by start.
using RedSpan = corpus::RedSpan;

struct ChapterApparatus {
    QMap<std::int64_t, QList<Gloss>> glossesByVerse;  // in the store's order (ascending verse)
    QMap<std::int64_t, MarginNote> marginNotes;
    QMap<std::int64_t, QList<RedSpan>> redSpansByVerse;

    // True when all three dictionaries are empty. Pass no apparatus rather than an empty one.
    bool isEmpty() const;

    // The apparatus of a chapter from what the stores give for it: glosses (short definition and
    // its source from the gloss), each topic once at its first verse, and the red
    // spans as given (the caller passes none outside the Gospels or for typeset chapters). Keys are
    // verse identifiers modulo 1,000. None when everything is empty.
    static std::optional<ChapterApparatus> assemble(const QList<corpus::GlossEntry>& glosses,
                                                    const QList<corpus::TopicTag>& topics,
                                                    const QMap<std::int64_t, QList<RedSpan>>& redSpans);

    bool operator==(const ChapterApparatus&) const = default;
};

}  // namespace DodozadAre
