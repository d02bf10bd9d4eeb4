#pragma once
#include "corpus/ApparatusStore.h"
#include "corpus/CommentaryStore.h"
#include "corpus/DictionaryStore.h"
#include "corpus/GeoStore.h"
#include "corpus/KJVStore.h"
#include "corpus/LibraryStore.h"
#include "corpus/SessionStore.h"
#include "corpus/StrongsStore.h"
#include "corpus/VocabStore.h"
#include "desk/NoteHitLite.h"
#include "semantic/SemanticSearch.h"

#include <QHashFunctions>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace desk {

// Owner of every corpus and user database except the scripture store. Decides once per launch which
// file each store opens (an installed module, a built-in resource, or a user database); a store that
// cannot be opened is absent (null) and the features that need it show nothing.
class StoreRegistry {
public:
    using NoteHitLite = desk::NoteHitLite;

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

    // The notes part of the research search: the desk controller's search of the vault index.
    using NotesSearch = std::function<QList<NoteHitLite>(const QString& query)>;

    // uiTest: the user databases and the semantic search stay absent.
    explicit StoreRegistry(bool uiTest);
    // The same, with the loader the semantic search builds its engine with (empty: the default).
    StoreRegistry(bool uiTest, semantic::SemanticSearch::Loader semanticLoader);
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    corpus::DictionaryStore* dictionary() const { return dictionary_.get(); }
    corpus::StrongsStore* strongs() const { return strongs_.get(); }
    corpus::ApparatusStore* apparatus() const { return apparatus_.get(); }
    corpus::CommentaryStore* commentary() const { return commentary_.get(); }
    corpus::LibraryStore* library() const { return library_.get(); }
    corpus::GeoStore* geo() const { return geo_.get(); }
    corpus::VocabStore* vocab() const { return vocab_.get(); }
    corpus::SessionStore* sessions() const { return sessions_.get(); }
    // Present when the research index is installed (and not under interface tests); it warms up in
    // the background and answers once `isReady`.
    semantic::SemanticSearch* semantic() const { return semantic_.get(); }

    // All topics once each, read on first use and cached for the process (empty on failure).
    const QList<corpus::TopicSummary>& topicIndex();

    // One question answered from every source at once: word, lexicon and semantic scripture hits
    // fused into one ranked list, then commentary, dictionaries, Strong's, library, notes, people and
    // places, topics and topical threads. Synchronous; a failing or absent source contributes nothing.
    ResearchResults research(const QString& question, const corpus::KJVStore& scripture,
                             const NotesSearch& searchNotes);

private:
    std::unique_ptr<corpus::DictionaryStore> dictionary_;
    std::unique_ptr<corpus::StrongsStore> strongs_;
    std::unique_ptr<corpus::ApparatusStore> apparatus_;
    std::unique_ptr<corpus::CommentaryStore> commentary_;
    std::unique_ptr<corpus::LibraryStore> library_;
    std::unique_ptr<corpus::GeoStore> geo_;
    std::unique_ptr<corpus::VocabStore> vocab_;
    std::unique_ptr<corpus::SessionStore> sessions_;
    // Shared with the warm-up task, which may outlive the registry.
    std::shared_ptr<semantic::SemanticSearch> semantic_;
    std::optional<QList<corpus::TopicSummary>> topicIndex_;
    // The words of each topic name of the index, split once for the research search.
    std::optional<QList<QStringList>> topicWords_;
};

size_t qHash(const NoteHitLite& hit, size_t seed = 0) noexcept;

}  // namespace desk
