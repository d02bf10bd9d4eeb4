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
#include "desk/LazyStore.h"
#include "desk/NoteHitLite.h"
#include "desk/ResearchSearch.h"
#include "semantic/SemanticSearch.h"

#include <QHashFunctions>
#include <QList>
#include <atomic>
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

    using ThreadVerses = desk::ThreadVerses;
    using ResearchResults = desk::ResearchResults;

    // The notes part of the research search: the desk controller's search of the vault index.
    using NotesSearch = ResearchSearch::NotesSearch;

    // When the semantic search starts loading its engine: at once, or at warmUpSemantic() (the
    // application calls it once its window has painted, so the load never competes with the first
    // frame) or the first research question, whichever comes first.
    enum class SemanticWarmUp { atOnce, onRequest };

    // uiTest: the user databases and the semantic search stay absent.
    explicit StoreRegistry(bool uiTest, SemanticWarmUp warmUp = SemanticWarmUp::atOnce);
    // The same, with the loader the semantic search builds its engine with (empty: the default).
    StoreRegistry(bool uiTest, semantic::SemanticSearch::Loader semanticLoader,
                  SemanticWarmUp warmUp = SemanticWarmUp::atOnce);
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    // Each store opens at its first use (see LazyStore), from any thread.
    corpus::DictionaryStore* dictionary() const { return dictionary_.get(); }
    corpus::StrongsStore* strongs() const { return strongs_.get(); }
    corpus::ApparatusStore* apparatus() const { return apparatus_.get(); }
    corpus::CommentaryStore* commentary() const { return commentary_.get(); }
    corpus::LibraryStore* library() const { return library_.get(); }
    corpus::GeoStore* geo() const { return geo_.get(); }
    corpus::VocabStore* vocab() const { return vocab_.get(); }
    corpus::SessionStore* sessions() const { return sessions_.get(); }
    // Which corpus stores are there to use, without opening any: the module rail lists the tabs
    // they feed while the window is built, long before most of them are read.
    struct Present {
        bool dictionary, strongs, apparatus, commentary, library, geo;
    };
    Present present() const;
    // Present when the research index is installed (and not under interface tests); it warms up in
    // the background and answers once `isReady`.
    // Null while there is no research index (a search waiting at the modules folder counts as none).
    semantic::SemanticSearch* semantic() const;
    // Starts loading the semantic engine in the background, once, when there is an index to load.
    void warmUpSemantic();
    // A research index was just installed in the modules folder: a search that had none loads it
    // now (true), without a relaunch.
    bool researchIndexInstalled();

    // All topics once each, read on first use and cached for the process (empty on failure).
    const QList<corpus::TopicSummary>& topicIndex();

    // Makes a registry with connections of its own to the same corpus files and the same semantic
    // search (shared), for research on a worker thread (ResearchRunner); no user databases. The
    // function holds the paths and the semantic search, not this registry, and may run on any thread.
    using Copier = std::function<std::unique_ptr<StoreRegistry>()>;
    Copier researchCopier() const;

    // One question answered from every source at once (ResearchSearch::run). Synchronous; a failing
    // or absent source contributes nothing.
    ResearchResults research(const QString& question, const corpus::KJVStore& scripture,
                             const NotesSearch& searchNotes);

private:
    // The corpus files the research sources were opened from.
    struct Paths {
        std::optional<QString> dictionary, strongs, commentary, library, apparatus;
    };
    StoreRegistry(const Paths& paths, std::shared_ptr<semantic::SemanticSearch> semantic,
                  std::shared_ptr<std::atomic<bool>> semanticStarted);

    Paths paths_;
    void placeCorpusStores();
    LazyStore<corpus::DictionaryStore> dictionary_;
    LazyStore<corpus::StrongsStore> strongs_;
    LazyStore<corpus::ApparatusStore> apparatus_;
    LazyStore<corpus::CommentaryStore> commentary_;
    LazyStore<corpus::LibraryStore> library_;
    LazyStore<corpus::GeoStore> geo_;
    // The user databases; without a path (under interface tests) they stay absent.
    LazyStore<corpus::VocabStore> vocab_;
    LazyStore<corpus::SessionStore> sessions_;
    // Shared with the warm-up task, which may outlive the registry.
    void loadSemantic();
    std::shared_ptr<semantic::SemanticSearch> semantic_;
    // Whether the warm-up was started, shared with the research copies.
    std::shared_ptr<std::atomic<bool>> semanticStarted_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<QList<corpus::TopicSummary>> topicIndex_;
    std::unique_ptr<ResearchSearch> research_;
};

size_t qHash(const NoteHitLite& hit, size_t seed = 0) noexcept;

}  // namespace desk
