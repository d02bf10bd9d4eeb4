#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace corpus {

// Bridges the words a present-day reader types and the words of the 1611 translation: rules map
// modern words, stems and phrases to the expressions the text uses for the same thing, and American
// spellings to the text's. The rule text ships inside the library and is parsed once per process.
namespace ResearchLexicon {

struct Expansion {
    enum class Kind { Word, Phrase };
    Kind kind = Kind::Word;
    QString text;  // a word lower-cased; a phrase exactly as written ("wait on the LORD")
    bool operator==(const Expansion&) const = default;

    static Expansion word(const QString& w) { return {Kind::Word, w}; }
    static Expansion phrase(const QString& p) { return {Kind::Phrase, p}; }
};

struct Entry {
    QSet<QString> words;          // exact trigger words, lower-case
    QStringList prefixes;         // trigger stems ("anxi" from anxi*)
    QStringList phrases;          // trigger phrases as " lord s supper " (padded word runs)
    QList<Expansion> expansions;  // in rule order
    bool operator==(const Entry&) const = default;
};

struct Token {
    bool isPhrase = false;
    QString text;
    bool operator==(const Token&) const = default;
};

// The rules, in rule-text order; parsed on first use (thread-safe), empty if the text is missing.
const QList<Entry>& entries();
// The bundled rule text itself.
QString ruleText();

// Parses a rule text: one "triggers -> expansions" rule per line, "#" lines and other lines ignored.
QList<Entry> parse(const QString& text);
// Splits one side of a rule into bare words and straight-double-quoted phrases.
QList<Token> tokenize(const QString& side);
// The question lower-cased and cut into runs of Unicode letters and numbers.
QStringList words(const QString& question);

// Expansions of every rule the question fires, in rule order, without repeats (by FTS5 term).
QList<Expansion> matchedExpansions(const QString& question);
QList<Expansion> matchedExpansions(const QString& question, const QList<Entry>& rules);
// The FTS5 term of one expansion: a quoted phrase, a prefix query (≥ 4 characters) or the word.
QString term(const Expansion& expansion);
QStringList terms(const QString& question);
// The terms joined with " OR "; absent when no rule fires.
std::optional<QString> ftsClause(const QString& question);
// Words to emphasise in results; repeats across expansions are kept.
QStringList highlightTerms(const QString& question);

}  // namespace ResearchLexicon
}  // namespace corpus
