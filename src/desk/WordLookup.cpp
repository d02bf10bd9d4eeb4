/*
 * Links a word of a verse with its Strong's number in both directions: strongsFor goes from a word
 * to a number, rangesOf from a number to places in the text. Both rely on the verse's tagged words
 * being in order, the first to choose the earliest match, the second to keep its search moving
 * forward. The overload taking a store fetches those words and passes them to the one taking a
 * list.
 */
#include "desk/WordLookup.h"

#include "corpus/StrongsStore.h"
#include "desk/LayoutController.h"
#include "desk/Logging.h"
#include "desk/StoreRegistry.h"

#include <algorithm>
#include <exception>

namespace desk::WordLookup {

std::optional<QString> strongsFor(const QList<corpus::TaggedWord>& words, const QString& word) {
    const QString wanted = word.toLower();
    if (wanted.isEmpty()) return std::nullopt;
    // Takes the test as a parameter so the exact and prefix passes share one scan. Words without
    // numbers are skipped before strongs.first(), which needs a non-empty list.
    const auto first = [&](auto matches) -> std::optional<QString> {
        for (const corpus::TaggedWord& tagged : words)
            if (!tagged.strongs.isEmpty() && matches(tagged.word.toLower())) return tagged.strongs.first();
        return std::nullopt;
    };
    // The exact pass covers the whole verse before any prefix counts, so for "love" a later "love"
    // beats an earlier "loved".
    if (auto exact = first([&](const QString& w) { return w == wanted; })) return exact;
    return first([&](const QString& w) { return w.startsWith(wanted); });
}

namespace {

// Both apostrophe forms belong to a word, so "Lord" is not found inside "Lord's".
bool wordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019); }

// The first whole-word occurrence of `word` in `text` at or after `from`, or -1.
qsizetype findWord(const QString& text, const QString& word, qsizetype from) {
    // A rejected hit resumes one character on. For "and" in "Band and", the hit at 1 follows a "B"
    // and is refused, and the next, at 5, is taken.
    for (qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const bool openBefore = at == 0 || !wordCharacter(text.at(at - 1));
        const qsizetype end = at + word.size();
        const bool openAfter = end >= text.size() || !wordCharacter(text.at(end));
        if (openBefore && openAfter) return at;
    }
    return -1;
}

}  // namespace

QList<TextRange> rangesOf(const QString& text, const QList<corpus::TaggedWord>& words,
                          const QString& number) {
    QList<TextRange> ranges;
    const QString wanted = number.toUpper();
    qsizetype cursor = 0;
    for (const corpus::TaggedWord& tagged : words) {
        const QString word = tagged.word.trimmed();
        if (word.isEmpty()) continue;
        const qsizetype at = findWord(text, word, cursor);
        // The cursor stays put here, so a word the text lacks does not hide the words after it.
        if (at < 0) continue;
        // Advances for unmarked words too, which keeps repeats apart. In "the man the boat" with
        // only the second "the" marked, the cursor goes 0, 3, 7, and the range starts at 8.
        cursor = at + word.size();
        const bool marked = std::any_of(tagged.strongs.cbegin(), tagged.strongs.cend(),
                                        [&](const QString& n) { return n.toUpper() == wanted; });
        if (marked) ranges.append({at, word.size()});
    }
    return ranges;
}

std::optional<QString> strongsFor(const corpus::StrongsStore* store, const QString& word,
                                  std::int64_t verseID) {
    if (!store) return std::nullopt;
    try {
        return strongsFor(store->taggedWords(verseID), word);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "tagged words failed, no Strong's number:" << e.what();
        return std::nullopt;
    }
}

}  // namespace desk::WordLookup
