#include "desk/StoreRegistry.h"

#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"
#include "desk/Logging.h"
#include "desk/ModuleManager.h"
#include "desk/RankFusion.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"

#include <QFileInfo>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace desk {
namespace {

// Opens a store, leaving it absent when the file is missing or does not open.
template <typename Store>
std::unique_ptr<Store> openStore(const std::optional<QString>& path) {
    if (!path) return nullptr;
    try {
        return std::make_unique<Store>(*path);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << *path << "not opened:" << e.what();
        return nullptr;
    }
}

// Runs one source's query; any error makes that source contribute nothing.
template <typename Query>
auto orNothing(Query&& query) -> decltype(query()) {
    try {
        return query();
    } catch (const std::exception&) {
        return {};
    }
}

// Research constants.
constexpr qsizetype shortestQuestion = 2;
constexpr std::int64_t scriptureLimit = 30;
constexpr double wordSearchK = 60;
constexpr double lexiconSearchK = 30;
constexpr double semanticK = 60;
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

// The lower-cased name cut into runs of Unicode letters and numbers.
QStringList nameWords(const QString& name) {
    QStringList words;
    const QString lower = name.toLower();
    qsizetype start = -1;
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype at = i;
        char32_t c = lower[i].unicode();
        if (lower[i].isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower[i], lower[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        if (QChar::isLetterOrNumber(c)) {
            if (start < 0) start = at;
        } else if (start >= 0) {
            words.append(lower.mid(start, at - start));
            start = -1;
        }
    }
    if (start >= 0) words.append(lower.mid(start));
    return words;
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

}  // namespace

bool StoreRegistry::ResearchResults::isEmpty() const {
    return verses.isEmpty() && threads.isEmpty() && commentary.isEmpty() && dictionary.isEmpty() &&
           lexicon.isEmpty() && people.isEmpty() && places.isEmpty() && topics.isEmpty() &&
           library.isEmpty() && notes.isEmpty();
}

size_t qHash(const NoteHitLite& hit, size_t seed) noexcept {
    return qHashMulti(seed, hit.id, hit.title, hit.relPath, hit.excerpt);
}

StoreRegistry::StoreRegistry(bool uiTest) : StoreRegistry(uiTest, {}) {}

StoreRegistry::StoreRegistry(bool uiTest, semantic::SemanticSearch::Loader semanticLoader) {
    dictionary_ = openStore<corpus::DictionaryStore>(ModuleManager::path("dictionaries"));
    strongs_ = openStore<corpus::StrongsStore>(ModuleManager::path("strongs"));
    commentary_ = openStore<corpus::CommentaryStore>(ModuleManager::path("commentary"));
    library_ = openStore<corpus::LibraryStore>(ModuleManager::path("library"));
    geo_ = openStore<corpus::GeoStore>(ModuleManager::path("geo"));
    apparatus_ = openStore<corpus::ApparatusStore>(platform::Resources::path("apparatus", "sqlite"));

    const QString modules = platform::AppPaths::modulesFolder();
    const QString researchIndex = modules + "/research.sqlite";
    if (!uiTest && QFileInfo(researchIndex).isFile()) {
        // Creating the search opens nothing; the engine loads on a pool thread. The task holds its
        // own reference, so a registry destroyed mid-load leaves the load to finish on its own.
        semantic_ = std::make_shared<semantic::SemanticSearch>(researchIndex, modules + "/research-model",
                                                               std::move(semanticLoader));
        QThreadPool::globalInstance()->start([search = semantic_] {
            QThread* thread = QThread::currentThread();
            thread->setPriority(QThread::LowPriority);
            search->load();
            thread->setPriority(QThread::NormalPriority);
        });
    }

    if (!uiTest) {
        const QString folder = platform::AppPaths::applicationSupport();
        vocab_ = openStore<corpus::VocabStore>(folder + "/vocab.sqlite");
        sessions_ = openStore<corpus::SessionStore>(folder + "/sessions.sqlite");
    }
}

StoreRegistry::~StoreRegistry() = default;

const QList<corpus::TopicSummary>& StoreRegistry::topicIndex() {
    if (!topicIndex_) {
        topicIndex_.emplace();
        if (apparatus_) *topicIndex_ = orNothing([&] { return apparatus_->allTopics(); });
    }
    return *topicIndex_;
}

StoreRegistry::ResearchResults StoreRegistry::research(const QString& question,
                                                       const corpus::KJVStore& scripture,
                                                       const NotesSearch& searchNotes) {
    using Semantic = ResearchResults::Semantic;
    ResearchResults results;
    if (fewerCharactersThan(question, shortestQuestion)) return results;

    // Scripture: the word search, the lexicon's expansions and the semantic search, each a ranked list.
    QList<RankedList> lists;
    QHash<std::int64_t, corpus::Verse> pool;
    const QList<corpus::Verse> wordHits =
        orNothing([&] { return scripture.search(question, scriptureLimit); });
    RankedList wordList{{}, wordSearchK};
    for (const corpus::Verse& verse : wordHits) {
        wordList.ids.append(verse.id);
        pool.insert(verse.id, verse);
    }
    lists.append(wordList);

    if (const auto clause = corpus::ResearchLexicon::ftsClause(question)) {
        const QList<corpus::Verse> lexiconHits =
            orNothing([&] { return scripture.searchMatch(*clause, scriptureLimit); });
        if (!lexiconHits.isEmpty()) {
            RankedList lexiconList{{}, lexiconSearchK};
            for (const corpus::Verse& verse : lexiconHits) {
                lexiconList.ids.append(verse.id);
                pool.insert(verse.id, verse);
            }
            lists.append(lexiconList);
        }
    }

    if (!semantic_) {
        results.semantic = Semantic::absent;
    } else if (!semantic_->isReady()) {
        results.semantic = Semantic::loading;
    } else {
        results.semantic = Semantic::on;
        const QList<semantic::SemanticHit> hits = semantic_->search(question, "verses", scriptureLimit);
        if (!hits.isEmpty()) {
            RankedList semanticList{{}, semanticK};
            for (const semantic::SemanticHit& hit : hits) semanticList.ids.append(std::int64_t(hit.id));
            lists.append(semanticList);
        }
    }

    if (lists.size() < 2) {
        results.verses = wordHits;
    } else {
        const QList<std::int64_t> ranked = fuseRankedLists(lists, fusedVersesKept);
        QList<std::int64_t> missing;
        for (std::int64_t id : ranked)
            if (!pool.contains(id)) missing.append(id);
        if (!missing.isEmpty()) {
            for (const corpus::Verse& verse : orNothing([&] { return scripture.versesByID(missing); }))
                pool.insert(verse.id, verse);
        }
        for (std::int64_t id : ranked) {
            const auto it = pool.constFind(id);
            if (it != pool.cend()) results.verses.append(*it);
        }
    }

    if (commentary_) {
        results.commentary = orNothing([&] { return commentary_->search(question, commentaryLimit); });
        results.commentaryIndexed = commentary_->hasFullTextIndex();
    }

    // Webster's dictionary only fills places the Bible dictionaries leave free, and at most three.
    if (dictionary_) {
        QList<corpus::DictionaryEntry> webster;
        for (const corpus::DictionaryEntry& entry :
             orNothing([&] { return dictionary_->search(question, dictionaryAsked); })) {
            if (entry.source == "webster")
                webster.append(entry);
            else
                results.dictionary.append(entry);
        }
        results.dictionary += webster.mid(0, websterAtMost);
        results.dictionary = results.dictionary.mid(0, dictionaryKept);
    }

    if (strongs_) results.lexicon = orNothing([&] { return strongs_->search(question, strongsLimit); });
    if (library_)
        results.library = orNothing([&] { return library_->search(question, std::nullopt, libraryLimit); });
    if (searchNotes) results.notes = orNothing([&] { return searchNotes(question); });

    // People and places, by the longer keywords and their older spellings.
    const QStringList keywords = corpus::ResearchQuery::keywords(question);
    QStringList names;
    for (const QString& keyword : keywords) {
        if (keyword.size() <= nameKeywordAbove) continue;
        names.append(keyword);
        names += corpus::ResearchQuery::variants(keyword);
    }
    if (apparatus_) {
        QList<corpus::Person> people;
        QList<corpus::Place> places;
        for (const QString& name : names.mid(0, namesSearched)) {
            people += orNothing([&] { return apparatus_->searchPeople(name, perNameLimit); });
            places += orNothing([&] { return apparatus_->searchPlaces(name, perNameLimit); });
        }
        results.people = firstOfEachID(people, peopleKept);
        results.places = firstOfEachID(places, placesKept);
    }

    if (keywords.isEmpty()) return results;

    // Topics: a word of the name begins with a keyword; exact names first, then shorter names.
    const QSet<QString> keywordSet(keywords.cbegin(), keywords.cend());
    auto isExact = [&](const corpus::TopicSummary& topic) {
        return keywordSet.contains(topic.name.toLower());
    };
    const QList<corpus::TopicSummary>& index = topicIndex();
    if (!topicWords_) {
        topicWords_.emplace();
        topicWords_->reserve(index.size());
        for (const corpus::TopicSummary& topic : index) topicWords_->append(nameWords(topic.name));
    }
    QList<corpus::TopicSummary> candidates;
    for (qsizetype t = 0; t < index.size(); ++t) {
        const corpus::TopicSummary& topic = index[t];
        const QStringList& words = (*topicWords_)[t];
        const bool matches = std::any_of(words.cbegin(), words.cend(), [&](const QString& word) {
            return std::any_of(keywords.cbegin(), keywords.cend(),
                               [&](const QString& keyword) { return word.startsWith(keyword); });
        });
        if (matches) candidates.append(topic);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const corpus::TopicSummary& a, const corpus::TopicSummary& b) {
                         const bool exactA = isExact(a), exactB = isExact(b);
                         if (exactA != exactB) return exactA;
                         return a.name.size() < b.name.size();
                     });
    results.topics = candidates.mid(0, topicsKept);

    // Threads: further verses of the leading topics that the scripture results do not show.
    QSet<std::int64_t> shown;
    for (const corpus::Verse& verse : results.verses) shown.insert(verse.id);
    const bool anyLeadingTopic = results.verses.size() < threadsWithoutExactNameBelow;
    if (!apparatus_) return results;
    for (const corpus::TopicSummary& topic : candidates.mid(0, threadTopicsConsidered)) {
        if (!anyLeadingTopic && !isExact(topic)) continue;
        QList<std::int64_t> ids;
        try {
            for (std::int64_t id : apparatus_->topicVerses(topic.id)) {
                if (ids.size() >= versesPerThread) break;
                if (!shown.contains(id)) ids.append(id);
            }
            if (ids.isEmpty()) continue;
            const QList<corpus::Verse> verses = scripture.versesByID(ids);
            if (!verses.isEmpty()) results.threads.append({topic, verses});
        } catch (const std::exception&) {
            continue;  // that topic gives no thread
        }
    }
    return results;
}

}  // namespace desk
