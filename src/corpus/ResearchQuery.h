#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace corpus {

// Turns a question in plain language into an FTS5 MATCH expression: quoted phrases, content words
// as prefix terms, and the older spellings the translation uses for some names (Elias for Elijah).
// Pure functions; the two tables are built once on first use.
namespace ResearchQuery {

// The longest question read: a question is a sentence or two, and every further word costs a term in
// every store's query and a slot in the ranking. Past this many UTF-16 units the rest is not
// searched (the research tab says so), which keeps a pasted page or a hostile string as quick as a
// question.
constexpr qsizetype longestQuestion = 1000;
// The part of `question` that is searched: all of it, or its first `longestQuestion` units (never
// splitting a surrogate pair).
QString searched(const QString& question);
// True when `question` is longer than what is searched.
bool isCut(const QString& question);

// Quoted phrases in order (straight or curly double quotes, which need not match).
QStringList phrases(const QString& question);
// Content words, lower-cased, in order of first appearance, no repeats (≥ 3 characters, no stop words).
QStringList keywords(const QString& question);
// Spelling variants of exactly this (lower-case) word, in table order.
QStringList variants(const QString& word);
// The other forms of this (lower-case) word that the KJV uses, from the generated word-form table:
// "weep" gives "weeping" and "wept", "wept" gives "weep", "you" gives "thou", "thee", "ye", …
QStringList wordForms(const QString& word);
// What one keyword is searched as: itself, its spelling variants, then its word forms that a prefix
// term of the keyword does not already cover ("weep" with "wept", but not "weeping"); no repeats.
QStringList searchForms(const QString& keyword);
// Shorter forms of a (lower-case) word with an English ending taken off, longest first, each of at
// least 4 characters: "shipwrecked" gives "shipwreck"; "carried" gives "carry"; "kings" gives "king".
// For a word the text never uses: the reader's "shipwrecked" is the KJV's "made shipwreck".
QStringList stems(const QString& word);
// The FTS5 term of one form: a prefix term from 4 characters, else the word itself.
QString term(const QString& form);
// A text (a question, a verse, a topic's name) lower-cased and cut into runs of Unicode letters and
// numbers, stop words included.
QStringList words(const QString& question);
// The MATCH expression, absent when the question yields no term: the quoted phrases, then each
// keyword's search forms.
std::optional<QString> ftsMatch(const QString& question);
// The 90 stop words (shared with the research lexicon).
const QSet<QString>& stopWords();

}  // namespace ResearchQuery
}  // namespace corpus
