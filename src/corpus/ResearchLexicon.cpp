/*
 * Turns a reader's question into extra search terms by running it through trigger rules. parse()
 * cuts each rule line into tokens and files them as words, stems, phrases and expansions;
 * entries() keeps the result for the bundled text. matchedExpansions() is where rules meet a
 * question, and terms(), ftsClause() and highlightTerms() build on it. Triggers and question are
 * both lower-cased, since the comparisons are case-sensitive.
 */
#include "corpus/ResearchLexicon.h"

#include "corpus/ResearchQuery.h"

#include <QFile>

// The rule text is compiled into this (static) library; referencing its initialiser keeps the linker
// from dropping it and registers it before the first read. Must sit outside any namespace.
static void registerLexiconResource() { Q_INIT_RESOURCE(research_lexicon); }

namespace corpus::ResearchLexicon {
namespace {

const char* const kRuleTextPath = ":/corpus/research-lexicon.txt";

qsizetype characterCount(const QString& s) { return s.toUcs4().size(); }

QString trimSpacesAndTabs(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.mid(begin, end - begin);
}

// A trigger phrase in the form the padded question is searched with: " lord s supper ".
QString matchingForm(const QString& phrase) { return ' ' + words(phrase).join(' ') + ' '; }

bool fires(const Entry& entry, const QStringList& contentWords, const QString& paddedQuestion) {
    for (const QString& word : contentWords) {
        if (entry.words.contains(word)) return true;
        for (const QString& prefix : entry.prefixes)
            if (word.startsWith(prefix)) return true;
    }
    // The spaces around both strings keep matches to whole words: " art " is not found in " my
    // heart ".
    for (const QString& phrase : entry.phrases)
        if (paddedQuestion.contains(phrase)) return true;
    return false;
}

}  // namespace

QString ruleText() {
    registerLexiconResource();
    QFile file(kRuleTextPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

const QList<Entry>& entries() {
    static const QList<Entry> parsed = parse(ruleText());
    return parsed;
}

// One pass with a flag for being inside quotes: anxi* "lord's supper" gives the word anxi* and the
// phrase lord's supper. Spaces split words outside quotes and are kept inside them.
QList<Token> tokenize(const QString& side) {
    QList<Token> tokens;
    QString buffer;
    bool inPhrase = false;
    for (const QChar c : side) {
        if (c == '"') {
            // An opening quote does not end a word already in the buffer: it runs on into the phrase.
            if (inPhrase) {
                tokens.append({true, buffer});
                buffer.clear();
            }
            inPhrase = !inPhrase;
        } else if (!inPhrase && c.isSpace()) {
            if (!buffer.isEmpty()) tokens.append({false, buffer});
            buffer.clear();
        } else {
            buffer.append(c);
        }
    }
    // Flushes the last word, which has no space after it; text after an unclosed quote also comes
    // out here, as a word.
    if (!buffer.isEmpty()) tokens.append({false, buffer});
    return tokens;
}

QList<Entry> parse(const QString& text) {
    QList<Entry> out;
    for (const QString& rawLine : text.split('\n')) {
        const QString line = trimSpacesAndTabs(rawLine);
        if (line.isEmpty() || line.startsWith('#')) continue;
        const qsizetype arrow = line.indexOf(QStringLiteral("->"));
        if (arrow < 0) continue;

        Entry entry;
        for (const Token& token : tokenize(line.left(arrow))) {
            // Stems lose their star and are lower-cased like words. A phrase goes through words(),
            // so lord's becomes lord s here just as it does in the question.
            if (token.isPhrase)
                entry.phrases.append(matchingForm(token.text));
            else if (token.text.endsWith('*'))
                entry.prefixes.append(token.text.chopped(1).toLower());
            else
                entry.words.insert(token.text.toLower());
        }
        for (const Token& token : tokenize(line.mid(arrow + 2)))
            entry.expansions.append(token.isPhrase ? Expansion::phrase(token.text)
                                                   : Expansion::word(token.text.toLower()));
        out.append(entry);
    }
    return out;
}

QStringList words(const QString& question) { return ResearchQuery::words(question); }

// Doubling a quote is how FTS5 escapes it inside a string. Of bare words, "wine" gives wine* and
// "ox" stays ox; a star written in the rule is kept, not doubled.
QString term(const Expansion& expansion) {
    if (expansion.kind == Expansion::Kind::Phrase)
        return '"' + QString(expansion.text).replace('"', QStringLiteral("\"\"")) + '"';
    if (expansion.text.endsWith('*') || characterCount(expansion.text) < 4) return expansion.text;
    return expansion.text + '*';
}

QList<Expansion> matchedExpansions(const QString& question, const QList<Entry>& rules) {
    const QStringList questionWords = words(ResearchQuery::searched(question));
    const QString padded = ' ' + questionWords.join(' ') + ' ';
    // Stop words never fire a word or stem trigger, but phrase triggers see every word.
    const QSet<QString>& stops = ResearchQuery::stopWords();
    QStringList content;
    for (const QString& w : questionWords)
        if (!stops.contains(w)) content.append(w);

    QList<Expansion> out;
    QSet<QString> seen;
    for (const Entry& entry : rules) {
        if (!fires(entry, content, padded)) continue;
        for (const Expansion& expansion : entry.expansions) {
            // The key is the finished term, so the words "wine" and "wine*" count as one, and so
            // do phrases that differ only in case. The first rule to give a term fixes its place.
            const QString key = term(expansion).toLower();
            if (seen.contains(key)) continue;
            seen.insert(key);
            out.append(expansion);
        }
    }
    return out;
}

QList<Expansion> matchedExpansions(const QString& question) { return matchedExpansions(question, entries()); }

QStringList terms(const QString& question) {
    QStringList out;
    for (const Expansion& expansion : matchedExpansions(question)) out.append(term(expansion));
    return out;
}

std::optional<QString> ftsClause(const QString& question) {
    const QStringList all = terms(question);
    // An empty string is not a valid MATCH expression, so the caller gets no value instead.
    if (all.isEmpty()) return std::nullopt;
    return all.join(QStringLiteral(" OR "));
}

QStringList highlightTerms(const QString& question) {
    const QSet<QString>& stops = ResearchQuery::stopWords();
    QStringList out;
    for (const Expansion& expansion : matchedExpansions(question)) {
        if (expansion.kind == Expansion::Kind::Word) {
            out.append(expansion.text.endsWith('*') ? expansion.text.chopped(1) : expansion.text);
            continue;
        }
        // A phrase is emphasised word by word without its short and stop words: "wait on the LORD"
        // gives wait and lord.
        for (const QString& w : words(expansion.text))
            if (characterCount(w) >= 4 && !stops.contains(w)) out.append(w);
    }
    return out;
}

}  // namespace corpus::ResearchLexicon
