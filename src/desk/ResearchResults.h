#pragma once
#include "corpus/ApparatusTypes.h"
#include "corpus/CommentaryStore.h"
#include "corpus/DictionaryStore.h"
#include "corpus/LibraryStore.h"
#include "corpus/ScriptureTypes.h"
#include "corpus/StrongsStore.h"
#include "desk/NoteHitLite.h"

#include <QList>

namespace desk {

// The verses of one matching topic that the scripture results do not already show.
struct ThreadVerses {
    corpus::TopicSummary topic;
    QList<corpus::Verse> verses;
    bool operator==(const ThreadVerses&) const = default;
};

// Everything one research question found, source by source.
struct ResearchResults {
    // absent: no research index (or interface tests); loading: not ready yet; on: asked.
    enum class Semantic { absent, loading, on };

    QList<corpus::Verse> verses;
    QList<ThreadVerses> threads;
    QList<corpus::CommentaryHit> commentary;
    QList<corpus::DictionaryEntry> dictionary;
    QList<corpus::StrongsEntry> lexicon;
    QList<corpus::Person> people;
    QList<corpus::Place> places;
    QList<corpus::TopicSummary> topics;
    QList<corpus::LibrarySection> library;
    QList<NoteHitLite> notes;
    bool commentaryIndexed = true;
    Semantic semantic = Semantic::absent;

    // True when all ten lists are empty (the two flags do not count).
    bool isEmpty() const;
    bool operator==(const ResearchResults&) const = default;
};

}  // namespace desk
