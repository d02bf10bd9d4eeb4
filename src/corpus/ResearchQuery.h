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

// Quoted phrases in order (straight or curly double quotes, which need not match).
QStringList phrases(const QString& question);
// Content words, lower-cased, in order of first appearance, no repeats (≥ 3 characters, no stop words).
QStringList keywords(const QString& question);
// Spelling variants of exactly this (lower-case) word, in table order.
QStringList variants(const QString& word);
// The MATCH expression, absent when the question yields no term.
std::optional<QString> ftsMatch(const QString& question);
// The 90 stop words (shared with the research lexicon).
const QSet<QString>& stopWords();

}  // namespace ResearchQuery
}  // namespace corpus
