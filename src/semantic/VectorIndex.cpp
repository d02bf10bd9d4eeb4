/*
 * Loads quantised vector corpora from a SQLite database and ranks them against a query by scoring
 * every vector, with no search tree. The constructor reads the vectors first, then the links and
 * the priors, since both attach to a corpus already held in the map. A search computes all raw
 * scores, lets links hand some of them on, keeps the best in a short ordered list and finally
 * reorders that list by the priors. Once the constructor is done the corpora no longer change,
 * which is why the const queries need no lock.
 */
#include "semantic/VectorIndex.h"

#include "corpus/SQLiteDB.h"
#include "corpus/StrictInteger.h"
#include "semantic/Logging.h"
#include "semantic/SemanticError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace semantic {
namespace {

// Little-endian 32-bit elements of a blob; a remainder of one to three bytes is ignored.
template <typename T>
QList<T> elements(const QByteArray& blob) {
    // The copy below counts four bytes per element, so a type of another width would make it write
    // past the list or leave part of it unfilled.
    static_assert(sizeof(T) == 4);
    QList<T> out(blob.size() / 4);
    // An empty list may have a null data pointer, which memcpy must not be given even for zero
    // bytes. Copying, rather than casting the blob's pointer, also avoids any demand on the blob's
    // alignment.
    if (!out.isEmpty()) std::memcpy(out.data(), blob.constData(), size_t(out.size()) * 4);
    return out;
}

// The dot product of D stored bytes with the query, in independent lanes so that the compiler
// turns it into vector instructions without reordering any one sum.
float dotBytesPortable(const std::int8_t* bytes, const float* query, std::int64_t dims) {
    constexpr int lanes = 16;
    float sums[lanes] = {};
    std::int64_t d = 0;
    // Only whole groups of sixteen are taken here and the loop after it adds the rest: with 35
    // dimensions this runs for d = 0 and 16, leaving elements 32 to 34.
    for (; d + lanes <= dims; d += lanes)
        for (int j = 0; j < lanes; ++j) sums[j] += float(bytes[d + j]) * query[d + j];
    float total = 0;
    for (; d < dims; ++d) total += float(bytes[d]) * query[d];
    for (int j = 0; j < lanes; ++j) total += sums[j];
    return total;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight bytes widened and converted per instruction pair, four accumulators in flight.
__attribute__((target("avx2,fma"))) float dotBytesAVX2(const std::int8_t* bytes, const float* query,
                                                       std::int64_t dims) {
    __m256 sums[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    std::int64_t d = 0;
    // Stops while a full 32 elements remain, so neither the row nor the query is read past its
    // end; up to 31 elements are left to the scalar loop.
    for (; d + 32 <= dims; d += 32) {
        for (int j = 0; j < 4; ++j) {
            // Loads exactly eight bytes and asks for no alignment, which matters because a row may
            // start at any byte of the data.
            const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + d + 8 * j));
            // The widening keeps the sign, so the byte 0xFF becomes -1 and then -1.0 rather than
            // 255.
            const __m256 values = _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(eight));
            sums[j] = _mm256_fmadd_ps(values, _mm256_loadu_ps(query + d + 8 * j), sums[j]);
        }
    }
    const __m256 all = _mm256_add_ps(_mm256_add_ps(sums[0], sums[1]), _mm256_add_ps(sums[2], sums[3]));
    // The aligned store below faults on an address that is not a multiple of 32.
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, all);
    float total = 0;
    for (; d < dims; ++d) total += float(bytes[d]) * query[d];
    for (float lane : lanes) total += lane;
    return total;
}
#endif

using DotBytes = float (*)(const std::int8_t*, const float*, std::int64_t);

// Picks the routine by what the running CPU offers. Both features are asked for because the vector
// routine uses both, and an unsupported instruction would end the process. The two routines group
// their additions differently, so their results may differ in the last bits.
DotBytes chooseDotBytes() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return dotBytesAVX2;
#endif
    return dotBytesPortable;
}

// Links whose arrays agree with each other and with the corpus: one offset more than vectors, starting
// at 0 and never falling, ending at the number of targets, every target a position of the corpus and
// every weight and the strength finite.
bool linksFit(const VectorIndex::Corpus& c) {
    // A strength of zero is accepted: the links are kept, and a search simply skips the spreading.
    if (c.seeds < 1 || !std::isfinite(c.strength) || c.strength < 0) return false;
    // The size test has to come first: it proves that offsets has an element before first() and
    // last() are called. With count 3, offsets 0, 2, 2, 5 fit five targets, and position 1 has no
    // links.
    if (c.offsets.size() != c.count + 1 || c.offsets.first() != 0 || c.targets.size() != c.weights.size() ||
        c.offsets.last() != c.targets.size())
        return false;
    // With both ends pinned, offsets that never fall all lie within the targets, so spread can
    // walk from one offset to the next without checking bounds.
    for (qsizetype i = 1; i < c.offsets.size(); ++i)
        if (c.offsets[i] < c.offsets[i - 1]) return false;
    for (std::int32_t t : c.targets)
        if (t < 0 || t >= c.count) return false;
    // A single NaN weight would make its target's score NaN, and the search would then drop that
    // vector.
    return std::all_of(c.weights.cbegin(), c.weights.cend(), [](float w) { return std::isfinite(w); });
}

}  // namespace

// Only a failure to open is thrown. A later read that fails is logged and leaves defaults or no
// corpora, so the object is still built and its searches give nothing.
VectorIndex::VectorIndex(const QString& path) {
    std::shared_ptr<corpus::SQLiteDB> db;
    try {
        db = corpus::SQLiteDB::open(path, corpus::SQLiteDB::OpenReadOnly);
    } catch (const corpus::SQLiteError&) {
        throw SemanticError::cannotOpen(path);
    }
    using Statement = corpus::SQLiteDB::Statement;

    QHash<QString, QString> meta;
    try {
        // The work is done inside the callback; the integers it returns are ignored.
        db->query<int>("SELECT key, value FROM meta", {}, [&](const Statement& s) {
            // Leaving out a null value lets the lookups below fall back to their defaults. A
            // repeated key keeps the value read last.
            if (!s.isNull(0) && !s.isNull(1)) meta.insert(s.text(0), s.text(1));
            return 0;
        });
    } catch (const corpus::SQLiteError& e) {
        qCWarning(semanticLog) << "research index without a readable meta table:" << e.what();
        // The failure may come after some rows, so the half-filled map is emptied rather than
        // mixed with defaults.
        meta.clear();  // every value keeps its default
    }
    model_ = meta.value("model", "?");
    queryPrefix_ = meta.value("query_prefix");
    // Text that does not parse gives 0. This number is only reported: search compares the query
    // with the width stored for each corpus.
    dims_ = corpus::StrictInteger::parse(meta.value("dims")).value_or(0);
    packageName_ = meta.value("package_name", "model.mlpackage");
    vocabText_ = meta.value("vocab");

    // Filled apart from the member and moved over only when the whole query succeeds, so a failure
    // halfway leaves no corpora instead of some.
    QHash<QString, Corpus> corpora;
    try {
        db->query<int>(
            "SELECT corpus, count, dims, ids, scales, data FROM vectors", {}, [&](const Statement& s) {
                for (int column : {0, 3, 4, 5})
                    if (s.isNull(column)) return 0;  // also an empty blob, which SQLite hands back as NULL
                Corpus c;
                c.name = s.text(0);
                c.count = s.int64(1);
                c.dims = s.int64(2);
                // Tests the product by division, before it is computed, because signed overflow is
                // undefined. The check for dims < 1 stands ahead of it and rules out dividing by
                // zero. A count of 3 with 4 dimensions then calls for exactly 12 data bytes.
                if (c.count < 0 || c.dims < 1 || c.count > std::numeric_limits<std::int64_t>::max() / c.dims)
                    return 0;
                const QByteArray ids = s.blob(3), scales = s.blob(4), data = s.blob(5);
                if (ids.isEmpty() || scales.isEmpty() || data.size() != c.count * c.dims) return 0;
                c.ids = elements<std::int32_t>(ids);
                c.scales = elements<float>(scales);
                if (c.ids.size() != c.count || c.scales.size() != c.count) return 0;
                // The bytes go into a signed type because the signedness of the plain char in a
                // QByteArray depends on the platform.
                c.data.resize(data.size());
                std::memcpy(c.data.data(), data.constData(), size_t(data.size()));
                corpora.insert(c.name, std::move(c));
                return 0;
            });
        corpora_ = std::move(corpora);
    } catch (const corpus::SQLiteError& e) {
        // No readable vectors table: no corpora.
        qCWarning(semanticLog) << "research index without readable vectors:" << e.what();
    }
    // Both calls look corpora up by name, so they must follow the move above. With the links read
    // first, readPriors can reuse the id map that they filled.
    readLinks(*db);
    readPriors(*db);
}

void VectorIndex::readPriors(const corpus::SQLiteDB& db) {
    using Statement = corpus::SQLiteDB::Statement;
    try {
        // An index built before the priors searches without them.
        if (db.query<int>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'priors'", {},
                          [](const Statement&) { return 1; })
                .isEmpty())
            return;
        db.query<int>("SELECT corpus, pool, strength, measures FROM priors", {}, [&](const Statement& s) {
            if (s.isNull(0) || s.isNull(3)) return 0;
            const auto found = corpora_.find(s.text(0));
            if (found == corpora_.end()) return 0;
            const QList<float> measures = elements<float>(s.blob(3));
            const float strength = float(s.doubleValue(2));
            // The size test keeps every later lookup by position in range. Measures from 0 to 1
            // bound the factor between 1 and exp(strength): a strength of 0.5 raises a score by at
            // most about 1.65 times.
            const bool fits = measures.size() == found->count && s.int64(1) > 0 && std::isfinite(strength) &&
                              std::all_of(measures.cbegin(), measures.cend(),
                                          [](float m) { return std::isfinite(m) && m >= 0 && m <= 1; });
            if (!fits) {
                qCWarning(semanticLog) << "research index priors of" << found->name
                                       << "do not fit its vectors; searched without them";
                return 0;
            }
            // Nothing is assigned before the row has passed as a whole, so a rejected row leaves
            // the corpus without a prior.
            found->priors = measures;
            found->priorPool = s.int64(1);
            found->priorStrength = strength;
            if (found->positions.isEmpty()) {
                found->positions.reserve(found->ids.size());
                for (qsizetype i = 0; i < found->ids.size(); ++i)
                    found->positions.insert(found->ids[i], std::int32_t(i));
            }
            return 0;
        });
    } catch (const corpus::SQLiteError& e) {
        qCWarning(semanticLog) << "research index priors not readable, searched without them:" << e.what();
    }
}

QList<float> VectorIndex::priors(const QList<std::int64_t>& ids, const QString& corpusName) const {
    // Starting from zeros lets each failed lookup just move on while the result stays aligned with
    // ids: 7 with measure 0.8 and an unknown 99 give 0.8 and 0.
    QList<float> out(ids.size(), 0.0f);
    const auto found = corpora_.constFind(corpusName);
    if (found == corpora_.constEnd() || found->priors.isEmpty()) return out;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Tested before the narrowing below, which would turn 4294967303 into 7 and return another
        // vector's measure.
        if (ids[i] < std::numeric_limits<std::int32_t>::min() ||
            ids[i] > std::numeric_limits<std::int32_t>::max())
            continue;
        const auto at = found->positions.constFind(std::int32_t(ids[i]));
        if (at != found->positions.cend()) out[i] = found->priors[*at];
    }
    return out;
}

void VectorIndex::readLinks(const corpus::SQLiteDB& db) {
    using Statement = corpus::SQLiteDB::Statement;
    try {
        // An index built before the links searches without them.
        if (db.query<int>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'links'", {},
                          [](const Statement&) { return 1; })
                .isEmpty())
            return;
        db.query<int>("SELECT corpus, seeds, strength, offsets, targets, weights FROM links", {},
                      [&](const Statement& s) {
                          for (int column : {0, 3})
                              if (s.isNull(column)) return 0;
                          const auto found = corpora_.find(s.text(0));
                          if (found == corpora_.end()) return 0;
                          // The links are tried on a copy, so a row that does not fit leaves the
                          // stored corpus as it was. The lists share their data until written to,
                          // which keeps the copy cheap.
                          Corpus c = *found;
                          c.seeds = s.int64(1);
                          c.strength = float(s.doubleValue(2));
                          c.offsets = elements<std::int32_t>(s.blob(3));
                          // A corpus whose vectors have no links has empty targets and weights,
                          // which come back as null and count as empty lists. The offsets hold at
                          // least one entry, so a null there rejects the row.
                          c.targets = s.isNull(4) ? QList<std::int32_t>{} : elements<std::int32_t>(s.blob(4));
                          c.weights = s.isNull(5) ? QList<float>{} : elements<float>(s.blob(5));
                          if (linksFit(c)) {
                              c.positions.reserve(c.ids.size());
                              for (qsizetype i = 0; i < c.ids.size(); ++i)
                                  c.positions.insert(c.ids[i], std::int32_t(i));
                              *found = std::move(c);
                          } else {
                              qCWarning(semanticLog) << "research index links of" << found->name
                                                     << "do not fit its vectors; searched without them";
                          }
                          return 0;
                      });
    } catch (const corpus::SQLiteError& e) {
        qCWarning(semanticLog) << "research index links not readable, searched without them:" << e.what();
    }
}

QList<SemanticHit> VectorIndex::search(const QList<float>& query, const QString& corpusName,
                                       std::int64_t k) const {
    const auto found = corpora_.constFind(corpusName);
    if (found == corpora_.constEnd() || k < 1) return {};
    const Corpus& c = *found;
    // The dot product reads c.dims floats from the query without a check of its own.
    if (query.size() != c.dims || c.count <= 0) return {};

    // The best so far, highest first; a later vector enters only with a strictly higher score, so equal
    // scores keep storage order.
    struct Entry {
        std::int64_t position;
        float score;
    };
    const bool withPrior = !c.priors.isEmpty();
    // The list must hold the whole pool when a prior will reorder it. With k = 10, a pool of 50
    // and 1000 vectors it keeps 50; with k = 80 it keeps 80; with only 30 vectors, 30.
    const auto keep = qsizetype(std::min<std::int64_t>(withPrior ? std::max(k, c.priorPool) : k, c.count));
    QList<Entry> best;
    best.reserve(keep + 1);
    // Chosen once, at the first search; C++ makes the initialisation of a local static wait for
    // other threads.
    static const DotBytes dotBytes = chooseDotBytes();
    const float* q = query.constData();
    // All scores are needed before any is selected, since a link can lift a vector that would not
    // have been kept on its own score.
    QList<float> scores(c.count);
    // Row i starts at i × dims. Bytes 10 and -20 against a query of 3 and 1 give 10, and a scale
    // of 0.01 makes that 0.1.
    for (std::int64_t i = 0; i < c.count; ++i)
        scores[i] = dotBytes(c.data.constData() + i * c.dims, q, c.dims) * c.scales[i];
    if (c.seeds > 0 && c.strength > 0) spread(c, scores);
    for (std::int64_t i = 0; i < c.count; ++i) {
        const float score = scores[i];
        // NaN compares false with everything and would break the descending order that the
        // insertion relies on.
        if (!std::isfinite(score)) continue;
        if (best.size() == keep && !(score > best.last().score)) continue;
        if (best.size() == keep) best.removeLast();
        // Walks up from the end past lower scores only. With 0.9, 0.7, 0.5 kept and room for
        // three, a new 0.7 drops the 0.5, starts at 2 and stays there, behind the older 0.7.
        qsizetype at = best.size();
        while (at > 0 && best[at - 1].score < score) --at;
        best.insert(at, {i, score});
    }
    if (withPrior) {
        // With strength 0.1, a score of 0.48 and measure 1 becomes about 0.53 and overtakes 0.50
        // with measure 0.
        for (Entry& e : best) e.score *= std::exp(c.priorStrength * c.priors[e.position]);
        // Stability keeps equal products in their previous order: raw score, then storage.
        std::stable_sort(best.begin(), best.end(),
                         [](const Entry& a, const Entry& b) { return a.score > b.score; });
        if (best.size() > k) best.resize(qsizetype(k));
    }
    QList<SemanticHit> hits;
    hits.reserve(best.size());
    for (const Entry& e : best) hits.append({c.ids[e.position], e.score});
    return hits;
}

void VectorIndex::spread(const Corpus& c, QList<float>& scores) {
    // The seeds: the best positive scores, ties by storage order.
    QList<std::int32_t> order;
    order.reserve(scores.size());
    // Only positive scores may lead; a negative one would lower the vectors it links to.
    for (qsizetype i = 0; i < scores.size(); ++i)
        if (std::isfinite(scores[i]) && scores[i] > 0) order.append(std::int32_t(i));
    const auto seeds = qsizetype(std::min<std::int64_t>(c.seeds, order.size()));
    // The tie-break by position makes the order total, so the same vectors lead on every run.
    const auto better = [&](std::int32_t a, std::int32_t b) {
        return scores[a] > scores[b] || (scores[a] == scores[b] && a < b);
    };
    // Which ones lead is all that counts (what they hand on is summed): no need to sort them.
    if (seeds < order.size()) std::nth_element(order.begin(), order.begin() + seeds, order.end(), better);
    // Collected apart from the scores, so each seed hands on its own score and not what it has
    // just received; score travels one link and no further.
    QList<float> added(scores.size(), 0.0f);
    for (qsizetype s = 0; s < seeds; ++s) {
        const std::int32_t from = order[s];
        // A seed scoring 0.8 at strength 0.25 gives 0.2, and a link of weight 0.5 adds 0.1 to its
        // target.
        const float given = c.strength * scores[from];
        for (std::int32_t l = c.offsets[from]; l < c.offsets[from + 1]; ++l)
            added[c.targets[l]] += given * c.weights[l];
    }
    for (qsizetype i = 0; i < scores.size(); ++i) scores[i] += added[i];
}

QList<SemanticHit> VectorIndex::linked(const QList<std::int64_t>& ids, const QString& corpusName,
                                       std::int64_t k) const {
    const auto found = corpora_.constFind(corpusName);
    if (found == corpora_.constEnd() || k < 1 || found->positions.isEmpty()) return {};
    const Corpus& c = *found;
    // Keyed by target position, so links from several given vectors add up: weight 0.6 from the
    // first and 0.8 from the second make 0.6 + 0.4 = 1.0. A given vector is not excluded and can
    // itself be a hit.
    QHash<std::int32_t, float> sums;
    for (qsizetype place = 0; place < ids.size(); ++place) {
        if (ids[place] < std::numeric_limits<std::int32_t>::min() ||
            ids[place] > std::numeric_limits<std::int32_t>::max())
            continue;
        const auto from = c.positions.constFind(std::int32_t(ids[place]));
        if (from == c.positions.cend()) continue;
        for (std::int32_t l = c.offsets[*from]; l < c.offsets[*from + 1]; ++l)
            sums[c.targets[l]] += c.weights[l] / float(place + 1);
    }
    QList<std::pair<std::int32_t, float>> ordered;
    ordered.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) ordered.append({it.key(), it.value()});
    // The hash yields its entries in no fixed order, so without the tie-break by position equal
    // sums could come out differently between runs.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.second > b.second || (a.second == b.second && a.first < b.first);
    });
    QList<SemanticHit> hits;
    for (qsizetype i = 0; i < ordered.size() && i < k; ++i)
        hits.append({c.ids[ordered[i].first], ordered[i].second});
    return hits;
}

QStringList VectorIndex::corpusNames() const {
    // Hash keys come in no fixed order; sorting gives callers the same list each time.
    QStringList names = corpora_.keys();
    names.sort();
    return names;
}

std::optional<VectorIndex::Corpus> VectorIndex::corpusNamed(const QString& name) const {
    const auto it = corpora_.constFind(name);
    if (it == corpora_.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace semantic
