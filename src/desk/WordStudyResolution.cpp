/*
 * Resolves a clicked word of a verse to lexicon entries and to the verse's words that share its
 * numbers. The click is normalised, matched against the tagged words to collect distinct numbers,
 * and those numbers drive both the entry lookups and a second pass over the verse. Each store call
 * is guarded separately, so a failure costs only what that call would have added. Results are
 * filled in step by step, and an early return hands back what is known so far.
 */
#include "desk/WordStudyResolution.h"

#include "corpus/StrongsStore.h"

#include <algorithm>
#include <exception>

namespace desk {
namespace {

bool hasNumbers(const corpus::TaggedWord& word) { return !word.strongs.isEmpty(); }

}  // namespace

QString WordStudyResolution::target(const QString& clickedWord) {
    const QString lower = clickedWord.toLower();
    qsizetype start = 0, end = lower.size();
    while (start < end && lower.at(start).isPunct()) ++start;
    while (end > start && lower.at(end - 1).isPunct()) --end;
    QString trimmed = lower.mid(start, end - start);
    // Done after trimming, so only apostrophes inside the word are left to convert: ‘Lord’s,’
    // becomes lord's.
    trimmed.replace(QChar(0x2019), u'\'');
    return trimmed;
}

WordStudyResolution WordStudyResolution::resolve(const QString& clickedWord, std::int64_t verseID,
                                                 const corpus::StrongsStore& strongs) {
    WordStudyResolution result;
    result.clickedWord = clickedWord;
    const QString wanted = target(clickedWord);
    // Nothing left of a word of punctuation: it names no word (an empty prefix would take them all).
    if (wanted.isEmpty()) return result;

    QList<corpus::TaggedWord> tagged;
    try {
        tagged = strongs.taggedWords(verseID);
    } catch (const std::exception&) {
        return result;
    }

    // These pointers, and those in `phrase` below, refer to elements of `tagged`, so that list
    // must not be changed or reassigned while they are in use.
    QList<const corpus::TaggedWord*> matched;
    for (const corpus::TaggedWord& word : tagged)
        if (hasNumbers(word) && word.word.toLower() == wanted) matched.append(&word);
    // Prefixes are tried only when no numbered word matches exactly. Unlike WordLookup's single
    // answer, every match contributes its numbers.
    if (matched.isEmpty()) {
        for (const corpus::TaggedWord& word : tagged)
            if (hasNumbers(word) && word.word.toLower().startsWith(wanted)) matched.append(&word);
    }

    QStringList numbers;
    for (const corpus::TaggedWord* word : matched)
        for (const QString& number : word->strongs)
            if (!numbers.contains(number)) numbers.append(number);
    if (numbers.isEmpty()) return result;

    for (const QString& number : numbers) {
        std::optional<corpus::StrongsEntry> entry;
        try {
            entry = strongs.entry(number);
        } catch (const std::exception&) {
        }
        // A number without an entry is dropped from the results but stays in `numbers`, so its
        // words are still joined and highlighted.
        if (!entry) continue;
        std::int64_t count = 0;
        try {
            // A failed count leaves 0 and the entry is kept.
            count = strongs.occurrenceCount(number, std::nullopt);
        } catch (const std::exception&) {
        }
        result.entries.append({*entry, count});
    }

    // Looks through the whole verse again, since a word spelled quite differently from the click
    // may carry one of the same numbers.
    QList<const corpus::TaggedWord*> phrase;
    for (const corpus::TaggedWord& word : tagged) {
        const bool shares = std::any_of(word.strongs.cbegin(), word.strongs.cend(),
                                        [&](const QString& n) { return numbers.contains(n); });
        if (shares) phrase.append(&word);
    }
    // The gap test below compares neighbours, so it needs position order.
    std::stable_sort(
        phrase.begin(), phrase.end(),
        [](const corpus::TaggedWord* a, const corpus::TaggedWord* b) { return a->position < b->position; });
    if (phrase.size() >= 2) {
        QString display = phrase.first()->word;
        for (qsizetype i = 1; i < phrase.size(); ++i) {
            // Words at positions 3, 4 and 7 are joined as "a b … c": a space between direct
            // neighbours, an ellipsis across a gap.
            display += phrase[i]->position == phrase[i - 1]->position + 1 ? QStringLiteral(" ")
                                                                          : QStringLiteral(" … ");
            display += phrase[i]->word;
        }
        result.phraseDisplay = display;
    }
    // Spellings are compared with letter case, so "The" and "the" are both kept.
    for (const corpus::TaggedWord* word : phrase)
        if (!result.highlightWords.contains(word->word)) result.highlightWords.append(word->word);
    return result;
}

}  // namespace desk
