/*
 * Reorders search hits by how well their texts answer a question. The constructor turns the
 * question into keywords with their forms and into slots, one for each word in order. Callers then
 * supply row counts, named books or exact forms, which change the weights and forms that the
 * scoring methods read, so these must be set before phrases() or ranked() is called. ranked() cuts
 * each text into tokens and sorts by score(), which adds up keyword matches, runs of question
 * words and named books.
 */
#include "corpus/ResearchQueryRanking.h"

#include "corpus/ResearchQuery.h"

#include <algorithm>
#include <cmath>

namespace corpus {
namespace {

// What a stop word adds to a run: enough that "the Lord is my shepherd" outweighs "the Lord … the
// shepherds", little beside a keyword's weight (about 2 for "lord", 6 for "shepherd").
constexpr double stopWordWeight = 0.5;
// A run with fewer keywords than this earns nothing, so common words alone lift no text.
constexpr qsizetype keywordsInARun = 2;
// Phrases looked for in long texts: each costs a query.
constexpr qsizetype longestPhrase = 5;
constexpr qsizetype phrasesLookedFor = 8;
// bm25's constants, as FTS5 has them.
constexpr double bm25K1 = 1.2;
constexpr double bm25B = 0.75;
// A keyword's other forms count for less than the word the reader typed: "drink" answers "drunk"
// less well than "drunk" does.
constexpr double otherFormShare = 0.5;
// Two keywords this close in a text, in either order, show it speaks of them together even where
// the question's order is not the text's ("where was Jesus born": "Jesus was born"); they earn this
// share of the bonus a run in order earns.
constexpr qsizetype nearDistance = 3;
constexpr double nearShare = 0.5;

}  // namespace

// Keywords are listed once each, while slots follow the question word by word, repeats included.
// For "where was Jesus born" the keywords are jesus and born, and the slots are where (-1), was
// (-1), jesus (0) and born (1). A word too short to be a keyword also gets -1.
ResearchQueryRanking::ResearchQueryRanking(const QString& question)
    : keywords_(ResearchQuery::keywords(question)) {
    for (const QString& keyword : keywords_) keywordForms_.append(ResearchQuery::searchForms(keyword));
    // Keywords count equally until setDocumentFrequency() gives them weights.
    weights_ = QList<double>(keywords_.size(), 1.0);
    QHash<QString, qsizetype> keywordIndex;
    for (qsizetype k = 0; k < keywords_.size(); ++k) keywordIndex.insert(keywords_[k], k);
    for (const QString& word : ResearchQuery::words(ResearchQuery::searched(question))) {
        Slot slot;
        slot.keyword = keywordIndex.value(word, -1);
        if (slot.keyword >= 0) {
            slot.forms = keywordForms_[slot.keyword];
        } else {
            slot.forms = QStringList{word} + ResearchQuery::wordForms(word);
        }
        slots_.append(slot);
    }
}

QString ResearchQueryRanking::keywordMatch(qsizetype k) const {
    QStringList terms;
    for (const QString& form : keywordForms_.value(k))
        terms.append(exact_.contains(k) ? '"' + QString(form).replace('"', "\"\"") + '"'
                                        : ResearchQuery::term(form));
    return terms.join(QStringLiteral(" OR "));
}

void ResearchQueryRanking::setDocumentFrequency(qsizetype k, std::int64_t holding, std::int64_t rows) {
    if (k < 0 || k >= weights_.size()) return;
    holding_.insert(k, std::max<std::int64_t>(holding, 0));
    if (holding > 0)
        held_.insert(k);
    else
        held_.remove(k);
    // The natural logarithm of (rows + 1) / (holding + 1): with 999 rows, a keyword in 9 of them
    // weighs ln 100, about 4.6, and one in all of them weighs 0. The clamp keeps holding within
    // rows, so no weight is negative, and the added ones avoid dividing by zero.
    weights_[k] =
        std::log((double(std::max<std::int64_t>(rows, 0)) + 1) /
                 (double(std::clamp<std::int64_t>(holding, 0, std::max<std::int64_t>(rows, 0))) + 1));
}

std::optional<qsizetype> ResearchQueryRanking::rarestHeld() const {
    std::optional<qsizetype> rarest;
    // For the same number of rows, a keyword found nowhere weighs the most, so held_ must screen
    // it out. On a tie the earlier keyword stays.
    for (qsizetype k = 0; k < weights_.size(); ++k)
        if (held_.contains(k) && (!rarest || weights_[k] > weights_[*rarest])) rarest = k;
    return rarest;
}

bool ResearchQueryRanking::holds(qsizetype k, const QStringList& tokens) const {
    if (k < 0 || k >= keywords_.size()) return false;
    const Slot slot{keywordForms_[k], k};
    return std::any_of(tokens.cbegin(), tokens.cend(),
                       [&](const QString& token) { return matches(slot, token); });
}

void ResearchQueryRanking::setNamedBook(qsizetype k, std::int64_t book) {
    if (k >= 0 && k < keywords_.size()) namedBooks_.insert(k, book);
}

void ResearchQueryRanking::setExactForms(qsizetype k, const QStringList& forms) {
    // An empty list is refused because phrases() takes the first form of each slot. Slots hold
    // their own copies of the forms, so both places change together below.
    if (k < 0 || k >= keywords_.size() || forms.isEmpty()) return;
    keywordForms_[k] = forms;
    exact_.insert(k);
    for (Slot& slot : slots_)
        if (slot.keyword == k) slot.forms = forms;
}

// The keyword lord finds lords, but god does not find gods, and the stop word me does not find
// men.
bool ResearchQueryRanking::matches(const Slot& slot, const QString& token) const {
    for (const QString& form : slot.forms) {
        if (token == form) return true;
        // Keywords are searched as prefix terms from four characters on; stop words exactly.
        if (slot.keyword >= 0 && form.size() >= 4 && !exact_.contains(slot.keyword) && token.startsWith(form))
            return true;
    }
    return false;
}

double ResearchQueryRanking::runBonus(const QString& text) const {
    return slots_.size() < 2 ? 0 : runBonus(ResearchQuery::words(text));
}

// Finds the best single pair of keywords, not a sum over pairs. With weights 2 for jesus and 4 for
// born, "jesus was born" has them 2 tokens apart and earns 0.5 * (2 + 4) = 3. The last place of
// each keyword is enough, as it is the nearest one behind the current token.
double ResearchQueryRanking::nearBonus(const QStringList& tokens) const {
    if (keywords_.size() < 2) return 0;
    // The last place each keyword was met.
    QList<qsizetype> last(keywords_.size(), -1);
    double best = 0;
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        for (qsizetype k = 0; k < keywords_.size(); ++k) {
            if (!matches(Slot{keywordForms_[k], k}, tokens[at])) continue;
            for (qsizetype o = 0; o < keywords_.size(); ++o) {
                if (o == k || last[o] < 0 || at - last[o] > nearDistance) continue;
                best = std::max(best, nearShare * (weights_[k] + weights_[o]));
            }
            last[k] = at;
        }
    }
    return best;
}

// Finds the heaviest stretch of consecutive tokens that matches consecutive question slots. A run
// ending at slot i extends the one that ended at slot i - 1 on the token before, so two rows
// suffice. With weights 2 for lord and 6 for shepherd, "lord is my shepherd" earns 2 + 0.5 + 0.5 +
// 6 = 9.
double ResearchQueryRanking::runBonus(const QStringList& tokens) const {
    if (slots_.size() < 2) return 0;
    // Runs ending at the previous token, by question slot: their weight and keyword count.
    struct Run {
        double weight = 0;
        qsizetype keywords = 0;
    };
    QList<Run> previous(slots_.size()), current(slots_.size());
    double best = 0;
    for (const QString& token : tokens) {
        for (qsizetype i = 0; i < slots_.size(); ++i) {
            const Slot& slot = slots_[i];
            if (!matches(slot, token)) {
                // The swap leaves values from two tokens back in this row, so a mismatch must
                // clear its cell.
                current[i] = {};
                continue;
            }
            const Run before = i > 0 ? previous[i - 1] : Run{};
            const bool keyword = slot.keyword >= 0;
            current[i] = {before.weight + (keyword ? weights_[slot.keyword] : stopWordWeight),
                          before.keywords + (keyword ? 1 : 0)};
            if (current[i].keywords >= keywordsInARun) best = std::max(best, current[i].weight);
        }
        std::swap(previous, current);
    }
    return best;
}

double ResearchQueryRanking::keywordScore(const QStringList& tokens, double averageLength) const {
    // For a text of average length norm is 1.2, so one typed match earns the keyword's weight
    // times 2.2 / 2.2 = 1, and two earn 4.4 / 3.2, about 1.4 times: repeats help less and less.
    // Longer texts raise norm and score lower.
    const double norm = bm25K1 * (1 - bm25B + bm25B * double(tokens.size()) / std::max(1.0, averageLength));
    double score = 0;
    for (qsizetype k = 0; k < keywords_.size(); ++k) {
        const Slot typed{keywordForms_[k].mid(0, 1), k}, slot{keywordForms_[k], k};
        double count = 0;
        for (const QString& token : tokens) {
            // The typed form is tested first, so one token adds 1 or 0.5, not both.
            if (matches(typed, token))
                count += 1;
            else if (matches(slot, token))
                count += otherFormShare;
        }
        if (count > 0) score += weights_[k] * count * (bm25K1 + 1) / (count + norm);
    }
    return score;
}

double ResearchQueryRanking::score(const Hit& hit, double averageLength) const {
    return score(hit, ResearchQuery::words(hit.text), averageLength);
}

double ResearchQueryRanking::score(const Hit& hit, const QStringList& tokens, double averageLength) const {
    // A hit without text cannot be scored by its words and falls back to bm25, which FTS5 makes
    // lower for better matches, hence the minus sign. By keywords, the larger of the run and near
    // bonuses counts, so the same words are not paid twice.
    const bool byKeywords = byKeywords_ && !hit.text.isEmpty();
    double score = hit.bonus;
    if (byKeywords)
        score += keywordScore(tokens, averageLength) + std::max(runBonus(tokens), nearBonus(tokens));
    else
        score += -hit.bm25 + runBonus(tokens);
    if (namedBooks_.isEmpty() || hit.book == 0) return score;
    // A hit from a named book earns the weight of the keyword naming it, as if its text held that
    // word.
    for (auto it = namedBooks_.cbegin(); it != namedBooks_.cend(); ++it) {
        if (it.value() != hit.book) continue;
        const Slot slot{keywordForms_[it.key()], it.key()};
        // A hit that holds the word already has it in its bm25.
        const bool holds = std::any_of(tokens.cbegin(), tokens.cend(),
                                       [&](const QString& token) { return matches(slot, token); });
        if (!holds) score += weights_[it.key()];
    }
    return score;
}

// Each run starts and ends at a keyword and spans at most five slots. A start gives one phrase for
// every further keyword in reach: bread wine fish gives "bread wine" and "bread wine fish", then
// "wine fish" from the next start. The bonus is what runBonus() would pay for the same run.
QList<ResearchQueryRanking::Phrase> ResearchQueryRanking::phrases() const {
    QList<Phrase> out;
    for (qsizetype first = 0; first < slots_.size(); ++first) {
        if (slots_[first].keyword < 0) continue;
        double bonus = weights_[slots_[first].keyword];
        qsizetype keywords = 1;
        QStringList words{slots_[first].forms.first()};
        for (qsizetype last = first + 1; last < slots_.size() && last - first < longestPhrase; ++last) {
            const Slot& slot = slots_[last];
            words.append(slot.forms.first());
            if (slot.keyword < 0) {
                bonus += stopWordWeight;
                continue;
            }
            bonus += weights_[slot.keyword];
            if (++keywords >= keywordsInARun) out.append({'"' + words.join(' ') + '"', bonus});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Phrase& a, const Phrase& b) { return a.bonus > b.bonus; });
    return out.mid(0, phrasesLookedFor);
}

QList<ResearchQueryRanking::Hit> ResearchQueryRanking::ranked(QList<Hit> hits) const {
    // Each text is cut into words once.
    QList<QStringList> tokens;
    tokens.reserve(hits.size());
    double averageLength = 0;
    qsizetype texts = 0;
    for (const Hit& hit : hits) {
        tokens.append(ResearchQuery::words(hit.text));
        // Empty texts are left out, since they would pull the average length down for the others.
        if (hit.text.isEmpty()) continue;
        averageLength += double(tokens.last().size());
        ++texts;
    }
    averageLength /= double(std::max<qsizetype>(texts, 1));
    QList<std::pair<double, qsizetype>> order;
    order.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i) order.append({score(hits[i], tokens[i], averageLength), i});
    // Equal scores keep the order in which the hits came in.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Hit> out;
    out.reserve(hits.size());
    // Hits are moved only after scoring is done, and each index occurs once, so none is read after
    // its move.
    for (const auto& [score, i] : order) out.append(std::move(hits[i]));
    return out;
}

}  // namespace corpus
