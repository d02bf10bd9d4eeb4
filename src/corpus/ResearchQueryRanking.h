#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace corpus {

// Orders the full-text hits of one question as a reader expects: FTS5's bm25 alone ranks a verse
// that repeats one word of the question above the verse that holds the question's words in order
// ("the Lord is my shepherd" put Ezekiel 34:2 above Psalm 23:1). A hit scores its bm25 plus a bonus
// for the longest run of consecutive question words it holds in the same order — stop words and word
// forms included ("Jesus wept" for "why did Jesus weep"), counted only when the run holds two
// keywords — plus the weight of each keyword that names the hit's book ("shepherd psalm": the
// Psalms). A keyword weighs its inverse document frequency, which the store supplies.
class ResearchQueryRanking {
public:
    // One full-text hit: its row id, FTS5's bm25 (negative: lower is better), the text the
    // question's words are looked for in (empty for a text too long to scan), its book (0 where hits
    // have none) and a bonus the store found otherwise (the best of phrases() the text holds).
    struct Hit {
        std::int64_t id = 0;
        double bm25 = 0;
        QString text;
        std::int64_t book = 0;
        double bonus = 0;
    };

    explicit ResearchQueryRanking(const QString& question);

    const QStringList& keywords() const { return keywords_; }
    // The MATCH expression of keyword `k` with its search forms, for counting the rows that hold it.
    QString keywordMatch(qsizetype k) const;
    // idf of keyword `k`: ln((rows + 1) / (rows holding it + 1)).
    void setDocumentFrequency(qsizetype k, std::int64_t holding, std::int64_t rows);
    // Every keyword's idf from `holding` (rows holding that keyword's match expression) and the row count.
    template <typename CountHolding>
    void weighKeywords(CountHolding&& holding, std::int64_t rows) {
        for (qsizetype k = 0; k < keywords_.size(); ++k)
            setDocumentFrequency(k, holding(keywordMatch(k)), rows);
    }
    // The keyword the text uses that the fewest verses hold (the highest weight of those some verse
    // holds, as setDocumentFrequency was told), if any: what a question is most about
    // ("shipwrecked" in "where did Paul get shipwrecked").
    std::optional<qsizetype> rarestHeld() const;
    // The number of verses holding keyword `k`, as setDocumentFrequency was told (0 before).
    std::int64_t holding(qsizetype k) const { return holding_.value(k, 0); }
    // True when a text of these words holds keyword `k` in any of its forms.
    bool holds(qsizetype k, const QStringList& tokens) const;
    // Keyword `k` names this book (the Psalms for "psalm"): hits in it count as holding the keyword.
    void setNamedBook(qsizetype k, std::int64_t book);
    // Keyword `k` is searched as exactly these words instead (a stem of a word the text never uses:
    // "hurting" as "hurt", not as "hurt*").
    void setExactForms(qsizetype k, const QStringList& forms);
    // Hits that carry their text are scored by their keywords instead of FTS5's bm25: bm25 with each
    // keyword and all its forms as one term. FTS5 gives every form its own term and weight, so a
    // verse saying "get … getting" counted the one word "get" twice, each time as a rare word, and
    // outranked a verse holding the question's other words.
    void setScoreByKeywords(bool on) { byKeywords_ = on; }

    // bm25's score turned positive (or the keywords' own bm25, see setScoreByKeywords), plus the
    // run bonus and the named-book weight. `averageLength` is the mean length in words of the texts
    // ranked together.
    double score(const Hit& hit, double averageLength = 0) const;
    // The keywords' bm25 of a text of these words, against texts of `averageLength` words.
    double keywordScore(const QStringList& tokens, double averageLength) const;
    // The idf-weighted longest in-order run of question words in `text` (0 when no run holds two
    // keywords); each stop word in the run adds a fixed small weight.
    double runBonus(const QString& text) const;
    // For texts too long to scan (library sections): each run of the question's words that begins and
    // ends with a keyword and holds two, as an FTS5 phrase, with the bonus a text holding it earns;
    // longest first. Word forms are left out (a phrase has one spelling per word).
    struct Phrase {
        QString match;
        double bonus = 0;
    };
    QList<Phrase> phrases() const;
    // `hits` best first by score; equal scores keep their order (the store's bm25 order).
    QList<Hit> ranked(QList<Hit> hits) const;

private:
    double score(const Hit& hit, const QStringList& tokens, double averageLength) const;
    double runBonus(const QStringList& tokens) const;
    // Weighs two keywords met close together in either order (when scoring by keywords).
    double nearBonus(const QStringList& tokens) const;
    struct Slot {
        QStringList forms;
        qsizetype keyword = -1;  // index into keywords_, -1 for a stop word or a short word
    };
    bool matches(const Slot& slot, const QString& token) const;

    QStringList keywords_;
    QList<QStringList> keywordForms_;
    QList<double> weights_;
    QSet<qsizetype> held_;
    QHash<qsizetype, std::int64_t> holding_;
    QHash<qsizetype, std::int64_t> namedBooks_;
    bool byKeywords_ = false;
    QSet<qsizetype> exact_;
    QList<Slot> slots_;
};

}  // namespace corpus
