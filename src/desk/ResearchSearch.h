#pragma once
#include "corpus/ResearchQueryRanking.h"
#include "desk/RankFusion.h"
#include "desk/ResearchResults.h"
#include "semantic/SemanticHit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corpus {
class KJVStore;
}

namespace desk {

class StoreRegistry;

// The research search: one question asked of every store the registry holds, section by section.
// Each section is its own function and reads only the stores it needs; an absent or failing store
// gives that section nothing. Holds the topic names' words, split once per process.
class ResearchSearch {
public:
    // The notes part: the desk controller's search of the vault index.
    using NotesSearch = std::function<QList<NoteHitLite>(const QString& question)>;

    // What the scripture section found: the fused verses and the semantic search's state.
    struct Scripture {
        QList<corpus::Verse> verses;
        ResearchResults::Semantic semantic = ResearchResults::Semantic::absent;
        bool operator==(const Scripture&) const = default;
    };

    explicit ResearchSearch(StoreRegistry& stores);

    // Every section in turn: scripture, commentary, dictionaries, Strong's, library, notes, people
    // and places, topics and topical threads. A question of fewer than two characters finds nothing.
    ResearchResults run(const QString& question, const corpus::KJVStore& scripture,
                        const NotesSearch& searchNotes);

    // Word, lexicon and semantic scripture hits fused into one ranked list.
    Scripture scripture(const QString& question, const corpus::KJVStore& kjv) const;
    // The commentary hits and whether the commentary has its full-text index.
    QList<corpus::CommentaryHit> commentary(const QString& question, bool* indexed) const;
    // Bible dictionaries first; Webster's fills at most three of the places left.
    QList<corpus::DictionaryEntry> dictionary(const QString& question) const;
    QList<corpus::StrongsEntry> lexicon(const QString& question) const;
    QList<corpus::LibrarySection> library(const QString& question) const;
    QList<NoteHitLite> notes(const QString& question, const NotesSearch& searchNotes) const;
    // People and places by the longer keywords and their older spellings, first of each id.
    void peopleAndPlaces(const QStringList& keywords, QList<corpus::Person>& people,
                         QList<corpus::Place>& places) const;
    // Every topic one of whose name's words begins with a keyword: exact names first, then shorter.
    QList<corpus::TopicSummary> topics(const QStringList& keywords);
    // Further verses of the leading topics that `shown` does not hold.
    QList<ThreadVerses> threads(const QList<corpus::TopicSummary>& candidates, const QStringList& keywords,
                                const QList<corpus::Verse>& shown, const corpus::KJVStore& kjv) const;

private:
    // The word search's lists (the word search, its rare word's verses, the lexicon's expansion) and
    // the verses they found.
    struct WordLists {
        QList<corpus::Verse> wordHits;
        QList<RankedList> lists;
        QHash<std::int64_t, corpus::Verse> pool;
        std::optional<corpus::ResearchQueryRanking> weighed;  // the keywords as the word search found them
    };
    // The semantic search's state and its hits.
    struct Meaning {
        ResearchResults::Semantic semantic = ResearchResults::Semantic::absent;
        QList<semantic::SemanticHit> hits;
    };
    WordLists wordLists(const QString& question, const corpus::KJVStore& kjv) const;
    Meaning meaning(const QString& question) const;
    // The verses that say every keyword in the original (OriginalWords), on the Strong's store.
    QList<std::int64_t> saidInOriginal(const QString& question) const;
    Scripture fuse(WordLists words, const Meaning& meaning, const QList<std::int64_t>& said,
                   const corpus::KJVStore& kjv) const;

    StoreRegistry& stores_;
    std::optional<QList<QStringList>> topicWords_;
};

}  // namespace desk
