#include "desk/ResearchSearch.h"

#include "corpus/KJVStore.h"
#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"
#include "corpus/ResearchQueryRanking.h"
#include "desk/OriginalWords.h"
#include "desk/RankFusion.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

namespace desk {
namespace {

constexpr qsizetype shortestQuestion = 2;
constexpr std::int64_t scriptureLimit = 30;
constexpr double wordSearchK = 60;
constexpr double lexiconSearchK = 30;
// The semantic list weighs as much as the word search's (research_eval --sweep on the tuning half of
// data/research-eval: at 90 or above its hits added less, at 30 or below they displaced better word
// hits).
constexpr double semanticK = 60;
// With the semantic search on, each fused verse gains this times its cross-reference prior (0 to 1):
// at most about what separates the word search's first place from its sixtieth, so the prior orders
// verses the lists placed about equally well and lifts no verse that no list found (chosen on the
// tuning half of data/research-eval).
constexpr double priorTieBreak = 0.008;
// A keyword held by at most this many verses is rare enough to name what the question is about
// (research_eval on the tuning half of data/research-eval: 2 to 6 verses gave the same fused recall,
// 0.400 against 0.392 without; from 8 on the list held common words and recall fell).
constexpr std::int64_t rareWordAtMost = 5;
// The verses that say every keyword in the original stand as a list of their own when there are at
// most this many (more name no one thing the question is about).
constexpr qsizetype saidInOriginalAtMost = 30;
// ... and only when fewer than this many of the word search's verses hold every keyword the text
// uses: then the question's English barely answers it and the original's wording is asked. "who
// built the ark" has two such verses (the house built for the ark of the covenant); "where was
// Jesus born" has thirteen and "who betrayed Jesus" four, whose lists of "begat" and "delivered"
// verses would push out the verses they find (research_eval on the tuning half of
// data/research-eval: 3 and 4 gave 0.408 against 0.400 without the list, 5 let in the "delivered"
// verses).
constexpr qsizetype answeredInEnglishFrom = 3;
// That list is another wording of the question, like the lexicon's expansion, and weighs as much
// (at 60 the ark of the covenant's verses kept Heb 11:7 out of the first five).
constexpr double saidInOriginalK = 30;
constexpr qsizetype fusedVersesKept = 30;
constexpr std::int64_t commentaryLimit = 30;
constexpr std::int64_t dictionaryAsked = 30;
constexpr qsizetype dictionaryKept = 12;
constexpr qsizetype websterAtMost = 3;
constexpr std::int64_t strongsLimit = 8;
constexpr std::int64_t libraryLimit = 12;
constexpr qsizetype nameKeywordAbove = 3;
constexpr qsizetype namesSearched = 4;
constexpr std::int64_t perNameLimit = 6;
constexpr qsizetype peopleKept = 8;
constexpr qsizetype placesKept = 8;
constexpr qsizetype topicsKept = 10;
constexpr qsizetype threadTopicsConsidered = 2;
constexpr qsizetype threadsWithoutExactNameBelow = 6;
constexpr qsizetype versesPerThread = 12;

// True when the text holds fewer than `n` user-perceived characters (a base letter with its
// combining marks, or an emoji, counts once).
bool fewerCharactersThan(const QString& text, qsizetype n) {
    if (text.isEmpty()) return n > 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count >= n) return false;
    }
    return true;
}

template <typename T>
QList<T> firstOfEachID(const QList<T>& items, qsizetype keep) {
    QList<T> out;
    QSet<std::int64_t> seen;
    for (const T& item : items) {
        if (out.size() >= keep) break;
        if (!seen.contains(item.id)) {
            seen.insert(item.id);
            out.append(item);
        }
    }
    return out;
}

// A search handed to the pool that the calling thread takes back and runs itself when no pool
// thread has started it by the time its result is needed: on a busy machine the question then waits
// for no thread to be scheduled. The work owns what it reads (copies, or the caller's objects that
// outlive it), and the task is waited for on every way out of the scope that made it, an exception
// included: the destructor runs or waits for the work.
template <typename T>
class PoolTask {
public:
    template <typename Work>
    PoolTask(QThreadPool& pool, Work&& work) : state_(std::make_shared<State>()) {
        state_->work = std::forward<Work>(work);
        result_ = state_->promise.get_future();
        pool.start([state = state_] { state->runOnce(); });
    }
    PoolTask(const PoolTask&) = delete;
    PoolTask& operator=(const PoolTask&) = delete;
    ~PoolTask() {
        help();
        if (result_.valid()) result_.wait();  // not yet taken
    }
    // Runs the work here unless a pool thread has started it.
    void help() { state_->runOnce(); }
    T take() {
        help();
        return result_.get();
    }

private:
    struct State {
        std::function<T()> work;
        std::promise<T> promise;
        std::atomic<bool> claimed = false;
        void runOnce() {
            if (claimed.exchange(true)) return;
            try {
                promise.set_value(work());
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            work = nullptr;
        }
    };
    std::shared_ptr<State> state_;
    std::future<T> result_;
};

// The threads the stores' searches run on beside the calling thread, one per store searched
// (scripture, the semantic index, commentary, library, dictionaries, Strong's), kept between
// questions. Each search
// uses only its own store's connection, so searches of different registries may share them.
QThreadPool& searchPool() {
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;  // lives as long as the process: questions come until the end
        threads->setMaxThreadCount(6);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// How many of the word search's verses hold every keyword that some verse holds.
qsizetype sayingEveryKeyword(const QList<corpus::Verse>& hits, const corpus::ResearchQueryRanking& weighed) {
    return std::count_if(hits.cbegin(), hits.cend(), [&](const corpus::Verse& verse) {
        const QStringList tokens = corpus::ResearchQuery::words(verse.text);
        for (qsizetype k = 0; k < weighed.keywords().size(); ++k)
            if (weighed.holding(k) > 0 && !weighed.holds(k, tokens)) return false;
        return true;
    });
}

bool isExactTopic(const corpus::TopicSummary& topic, const QStringList& keywords) {
    return keywords.contains(topic.name.toLower());
}

// A topical thread answers the question only when its topic names what the question is about: every
// keyword begins a word of the topic's name ("shepherd" for Shepherd, not "shepherd psalm", whose
// Shepherd thread would bring the keepers of sheep of Genesis).
bool topicCoversKeywords(const QStringList& topicWords, const QStringList& keywords) {
    return std::all_of(keywords.cbegin(), keywords.cend(), [&](const QString& keyword) {
        return std::any_of(topicWords.cbegin(), topicWords.cend(),
                           [&](const QString& word) { return word.startsWith(keyword); });
    });
}

}  // namespace

bool ResearchResults::isEmpty() const {
    return verses.isEmpty() && threads.isEmpty() && commentary.isEmpty() && dictionary.isEmpty() &&
           lexicon.isEmpty() && people.isEmpty() && places.isEmpty() && topics.isEmpty() &&
           library.isEmpty() && notes.isEmpty();
}

ResearchSearch::ResearchSearch(StoreRegistry& stores) : stores_(stores) {}

ResearchResults ResearchSearch::run(const QString& question, const corpus::KJVStore& kjv,
                                    const NotesSearch& searchNotes) {
    ResearchResults results;
    if (fewerCharactersThan(question, shortestQuestion)) return results;

    // Each task below touches only its own store's connection (the semantic task only the semantic
    // search, which holds its own lock); this thread keeps the notes and the apparatus. Each holds
    // its own copy of the question; the stores and this search outlive the tasks, which are waited
    // for before this function returns, however it returns.
    using CommentaryFound = std::pair<QList<corpus::CommentaryHit>, bool>;
    const ResearchSearch* self = this;
    const corpus::KJVStore* scriptureStore = &kjv;
    // Started longest first (by their times on the evaluation questions).
    PoolTask<CommentaryFound> commentaryHits(searchPool(), [self, question] {
        bool indexed = true;
        QList<corpus::CommentaryHit> hits = self->commentary(question, &indexed);
        return CommentaryFound{std::move(hits), indexed};
    });
    PoolTask<WordLists> found(searchPool(), [self, question, scriptureStore] {
        return self->wordLists(question, *scriptureStore);
    });
    // The semantic search reads only its own index: it runs beside the word search, not after it.
    PoolTask<Meaning> meant(searchPool(), [self, question] { return self->meaning(question); });
    PoolTask<QList<corpus::LibrarySection>> libraryHits(searchPool(),
                                                        [self, question] { return self->library(question); });
    PoolTask<QList<corpus::DictionaryEntry>> dictionaryHits(
        searchPool(), [self, question] { return self->dictionary(question); });
    using LexiconFound = std::pair<QList<corpus::StrongsEntry>, QList<std::int64_t>>;
    PoolTask<LexiconFound> lexiconHits(searchPool(), [self, question] {
        // Both on the Strong's store's connection: the entries, then the verses saying the question.
        QList<corpus::StrongsEntry> entries = self->lexicon(question);
        return LexiconFound{std::move(entries), self->saidInOriginal(question)};
    });

    results.notes = notes(question, searchNotes);
    const QStringList keywords = corpus::ResearchQuery::keywords(question);
    peopleAndPlaces(keywords, results.people, results.places);
    QList<corpus::TopicSummary> candidates;
    if (!keywords.isEmpty()) candidates = topics(keywords);

    const auto take = [](auto& task, auto fallback) {
        try {
            return task.take();
        } catch (const std::exception& e) {
            qCWarning(deskLog) << "a research section failed, nothing shown:" << e.what();
            return fallback;
        }
    };
    // What no pool thread has started yet, this thread runs itself before waiting for the others.
    commentaryHits.help();
    found.help();
    meant.help();
    libraryHits.help();
    dictionaryHits.help();
    lexiconHits.help();
    // The scripture lists are fused (on this thread, the scripture store's connection free again)
    // while the other stores may still be searched.
    auto [lexiconEntries, said] = take(lexiconHits, LexiconFound{});
    Scripture scriptureHits;
    try {
        WordLists words = found.take();
        scriptureHits = fuse(std::move(words), take(meant, Meaning{}), said, kjv);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "a research section failed, nothing shown:" << e.what();
    }
    auto [commentaryFound, indexed] = take(commentaryHits, CommentaryFound{{}, true});
    results.library = take(libraryHits, QList<corpus::LibrarySection>{});
    results.dictionary = take(dictionaryHits, QList<corpus::DictionaryEntry>{});
    results.lexicon = std::move(lexiconEntries);
    results.verses = std::move(scriptureHits.verses);
    results.semantic = scriptureHits.semantic;
    results.commentary = std::move(commentaryFound);
    results.commentaryIndexed = indexed;
    if (keywords.isEmpty()) return results;

    results.topics = candidates.mid(0, topicsKept);
    results.threads = threads(candidates, keywords, results.verses, kjv);
    return results;
}

ResearchSearch::Scripture ResearchSearch::scripture(const QString& question,
                                                    const corpus::KJVStore& kjv) const {
    return fuse(wordLists(question, kjv), meaning(question), saidInOriginal(question), kjv);
}

ResearchSearch::WordLists ResearchSearch::wordLists(const QString& question,
                                                    const corpus::KJVStore& kjv) const {
    WordLists out;
    corpus::ResearchQueryRanking weighed(question);
    out.wordHits =
        orNothing("scripture search", [&] { return kjv.search(question, scriptureLimit, &weighed); });
    RankedList wordList{{}, wordSearchK};
    for (const corpus::Verse& verse : out.wordHits) {
        wordList.ids.append(verse.id);
        out.pool.insert(verse.id, verse);
    }
    out.lists.append(wordList);
    out.weighed = weighed;
    // A word that only a handful of verses use names what the question is about ("shipwrecked":
    // three verses): the word search's verses holding it stand as a list of their own, so that
    // neither the semantic list nor the prior's famous verses push them out of the first rows.
    if (const std::optional<qsizetype> focus = weighed.rarestHeld();
        focus && weighed.holding(*focus) <= rareWordAtMost) {
        RankedList rareList{{}, wordSearchK};
        for (const corpus::Verse& verse : out.wordHits)
            if (weighed.holds(*focus, corpus::ResearchQuery::words(verse.text)))
                rareList.ids.append(verse.id);
        if (!rareList.ids.isEmpty()) out.lists.append(rareList);
    }

    if (const auto clause = corpus::ResearchLexicon::ftsClause(question)) {
        const QList<corpus::Verse> lexiconHits =
            orNothing("lexicon search", [&] { return kjv.searchMatch(*clause, scriptureLimit); });
        if (!lexiconHits.isEmpty()) {
            RankedList lexiconList{{}, lexiconSearchK};
            for (const corpus::Verse& verse : lexiconHits) {
                lexiconList.ids.append(verse.id);
                out.pool.insert(verse.id, verse);
            }
            out.lists.append(lexiconList);
        }
    }
    return out;
}

ResearchSearch::Meaning ResearchSearch::meaning(const QString& question) const {
    using Semantic = ResearchResults::Semantic;
    Meaning out;
    semantic::SemanticSearch* semantic = stores_.semantic();
    if (!semantic) {
        out.semantic = Semantic::absent;
    } else if (!semantic->isReady()) {
        out.semantic = Semantic::loading;
    } else {
        out.semantic = Semantic::on;
        out.hits = semantic->search(question, "verses", scriptureLimit);
    }
    return out;
}

QList<std::int64_t> ResearchSearch::saidInOriginal(const QString& question) const {
    corpus::StrongsStore* store = stores_.strongs();
    if (!store) return {};
    return orNothing("original words search", [&] {
        return OriginalWords::versesSayingAll(*store, corpus::ResearchQuery::keywords(question),
                                              saidInOriginalAtMost);
    });
}

ResearchSearch::Scripture ResearchSearch::fuse(WordLists words, const Meaning& meaning,
                                               const QList<std::int64_t>& said,
                                               const corpus::KJVStore& kjv) const {
    using Semantic = ResearchResults::Semantic;
    Scripture out;
    out.semantic = meaning.semantic;
    QList<RankedList>& lists = words.lists;
    QHash<std::int64_t, corpus::Verse>& pool = words.pool;
    // The verses that say the question's words in the original where their English lacks one of them
    // ("who built the ark": Heb 11:7, Noah "prepared an ark"), which the word search cannot find.
    if (!said.isEmpty() && words.weighed &&
        sayingEveryKeyword(words.wordHits, *words.weighed) < answeredInEnglishFrom) {
        QList<std::int64_t> unread;
        for (std::int64_t id : said)
            if (!pool.contains(id)) unread.append(id);
        if (!unread.isEmpty()) {
            for (const corpus::Verse& verse :
                 orNothing("verses by id", [&] { return kjv.versesByID(unread); }))
                pool.insert(verse.id, verse);
        }
        RankedList saidList{{}, saidInOriginalK};
        const corpus::ResearchQueryRanking& weighed = *words.weighed;
        for (std::int64_t id : said) {
            const auto verse = pool.constFind(id);
            if (verse == pool.cend()) continue;
            const QStringList tokens = corpus::ResearchQuery::words(verse->text);
            for (qsizetype k = 0; k < weighed.keywords().size(); ++k) {
                if (weighed.holds(k, tokens)) continue;
                saidList.ids.append(id);
                break;
            }
        }
        if (!saidList.ids.isEmpty()) lists.append(saidList);
    }
    if (!meaning.hits.isEmpty()) {
        RankedList semanticList{{}, semanticK};
        for (const semantic::SemanticHit& hit : meaning.hits) semanticList.ids.append(std::int64_t(hit.id));
        lists.append(semanticList);
    }

    if (lists.size() < 2) {
        out.verses = std::move(words.wordHits);
        return out;
    }
    std::function<double(std::int64_t)> bonus;
    QHash<std::int64_t, float> priors;
    semantic::SemanticSearch* semantic = stores_.semantic();
    if (out.semantic == Semantic::on && semantic) {
        QList<std::int64_t> ids;
        for (const RankedList& list : lists) ids += list.ids;
        const QList<float> measures = semantic->priors(ids, "verses");
        for (qsizetype i = 0; i < ids.size() && i < measures.size(); ++i) priors.insert(ids[i], measures[i]);
        bonus = [&priors](std::int64_t id) { return priorTieBreak * double(priors.value(id)); };
    }
    const QList<std::int64_t> ranked = fuseRankedLists(lists, fusedVersesKept, bonus);
    QList<std::int64_t> missing;
    for (std::int64_t id : ranked)
        if (!pool.contains(id)) missing.append(id);
    if (!missing.isEmpty()) {
        for (const corpus::Verse& verse : orNothing("verses by id", [&] { return kjv.versesByID(missing); }))
            pool.insert(verse.id, verse);
    }
    for (std::int64_t id : ranked) {
        const auto it = pool.constFind(id);
        if (it != pool.cend()) out.verses.append(*it);
    }
    return out;
}

QList<corpus::CommentaryHit> ResearchSearch::commentary(const QString& question, bool* indexed) const {
    corpus::CommentaryStore* store = stores_.commentary();
    if (!store) return {};
    QList<corpus::CommentaryHit> hits =
        orNothing("commentary search", [&] { return store->search(question, commentaryLimit); });
    if (indexed) *indexed = store->hasFullTextIndex();
    return hits;
}

QList<corpus::DictionaryEntry> ResearchSearch::dictionary(const QString& question) const {
    corpus::DictionaryStore* store = stores_.dictionary();
    if (!store) return {};
    QList<corpus::DictionaryEntry> out, webster;
    for (const corpus::DictionaryEntry& entry :
         orNothing("dictionary search", [&] { return store->search(question, dictionaryAsked); })) {
        if (entry.source == "webster")
            webster.append(entry);
        else
            out.append(entry);
    }
    out += webster.mid(0, websterAtMost);
    return out.mid(0, dictionaryKept);
}

QList<corpus::StrongsEntry> ResearchSearch::lexicon(const QString& question) const {
    corpus::StrongsStore* store = stores_.strongs();
    if (!store) return {};
    return orNothing("Strong's search", [&] { return store->search(question, strongsLimit); });
}

QList<corpus::LibrarySection> ResearchSearch::library(const QString& question) const {
    corpus::LibraryStore* store = stores_.library();
    if (!store) return {};
    return orNothing("library search", [&] { return store->search(question, std::nullopt, libraryLimit); });
}

QList<NoteHitLite> ResearchSearch::notes(const QString& question, const NotesSearch& searchNotes) const {
    if (!searchNotes) return {};
    return orNothing("notes search", [&] { return searchNotes(question); });
}

void ResearchSearch::peopleAndPlaces(const QStringList& keywords, QList<corpus::Person>& people,
                                     QList<corpus::Place>& places) const {
    QStringList names;
    for (const QString& keyword : keywords) {
        if (keyword.size() <= nameKeywordAbove) continue;
        names.append(keyword);
        names += corpus::ResearchQuery::variants(keyword);
    }
    corpus::ApparatusStore* apparatus = stores_.apparatus();
    if (!apparatus) return;
    QList<corpus::Person> allPeople;
    QList<corpus::Place> allPlaces;
    for (const QString& name : names.mid(0, namesSearched)) {
        allPeople += orNothing("people search", [&] { return apparatus->searchPeople(name, perNameLimit); });
        allPlaces += orNothing("places search", [&] { return apparatus->searchPlaces(name, perNameLimit); });
    }
    people = firstOfEachID(allPeople, peopleKept);
    places = firstOfEachID(allPlaces, placesKept);
}

QList<corpus::TopicSummary> ResearchSearch::topics(const QStringList& keywords) {
    const QList<corpus::TopicSummary>& index = stores_.topicIndex();
    if (!topicWords_) {
        topicWords_.emplace();
        topicWords_->reserve(index.size());
        for (const corpus::TopicSummary& topic : index)
            topicWords_->append(corpus::ResearchQuery::words(topic.name));
    }
    QList<corpus::TopicSummary> candidates;
    for (qsizetype t = 0; t < index.size(); ++t) {
        const QStringList& words = (*topicWords_)[t];
        const bool matches = std::any_of(words.cbegin(), words.cend(), [&](const QString& word) {
            return std::any_of(keywords.cbegin(), keywords.cend(),
                               [&](const QString& keyword) { return word.startsWith(keyword); });
        });
        if (matches) candidates.append(index[t]);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const corpus::TopicSummary& a, const corpus::TopicSummary& b) {
                         const bool exactA = isExactTopic(a, keywords), exactB = isExactTopic(b, keywords);
                         if (exactA != exactB) return exactA;
                         return a.name.size() < b.name.size();
                     });
    return candidates;
}

QList<ThreadVerses> ResearchSearch::threads(const QList<corpus::TopicSummary>& candidates,
                                            const QStringList& keywords, const QList<corpus::Verse>& shown,
                                            const corpus::KJVStore& kjv) const {
    corpus::ApparatusStore* apparatus = stores_.apparatus();
    if (!apparatus) return {};
    QSet<std::int64_t> shownIDs;
    for (const corpus::Verse& verse : shown) shownIDs.insert(verse.id);
    const bool anyLeadingTopic = shown.size() < threadsWithoutExactNameBelow;
    QList<ThreadVerses> out;
    for (const corpus::TopicSummary& topic : candidates.mid(0, threadTopicsConsidered)) {
        if (!topicCoversKeywords(corpus::ResearchQuery::words(topic.name), keywords)) continue;
        if (!anyLeadingTopic && !isExactTopic(topic, keywords)) continue;
        QList<std::int64_t> ids;
        try {
            for (std::int64_t id : apparatus->topicVerses(topic.id)) {
                if (ids.size() >= versesPerThread) break;
                if (!shownIDs.contains(id)) ids.append(id);
            }
            if (ids.isEmpty()) continue;
            const QList<corpus::Verse> verses = kjv.versesByID(ids);
            if (!verses.isEmpty()) out.append({topic, verses});
        } catch (const std::exception& e) {
            qCWarning(deskLog) << "topic thread failed, not shown:" << e.what();
            continue;  // that topic gives no thread
        }
    }
    return out;
}

}  // namespace desk
