/*
 * Turns a book's name into its place in the 66-book order and uses that to tell whether a verse
 * identifier belongs to a given chapter. Names are reduced to a slug of letters and digits, both
 * when the lookup table is built and when a name is looked up, so spacing, case and punctuation
 * cannot cause a miss. The table is built once, on first use, and is only read afterwards. A name
 * that is not in the table gives no number, and the chapter test then falls back to comparing
 * chapters alone.
 */
#include "DodozadAre/BookNumbers.h"

#include "corpus/VerseID.h"

#include <QHash>
#include <array>

namespace DodozadAre {

namespace {

// "1 John" becomes "1john" and "Song of Solomon" becomes "songofsolomon". The digits must stay,
// since they alone tell "1 John" from "2 John" and "3 John". A name without letters or digits
// gives an empty slug, which matches no book.
QString slug(const QString& name) {
    QString out;
    for (const QChar c : name.toLower())
        if (c.isLetterOrNumber()) out.append(c);
    return out;
}

// The function-local static is filled by the first call, and the language makes that
// initialisation safe across threads. The reference stays valid until the program ends, so callers
// may hold iterators into it.
const QHash<QString, std::int64_t>& numbersBySlug() {
    static const QHash<QString, std::int64_t> numbers = [] {
        // The order here is the numbering itself: a name added, dropped or moved changes the
        // number of every book after it. The spelling matters only in its letters and digits.
        static constexpr std::array<const char*, 66> names = {"Genesis",
                                                              "Exodus",
                                                              "Leviticus",
                                                              "Numbers",
                                                              "Deuteronomy",
                                                              "Joshua",
                                                              "Judges",
                                                              "Ruth",
                                                              "1 Samuel",
                                                              "2 Samuel",
                                                              "1 Kings",
                                                              "2 Kings",
                                                              "1 Chronicles",
                                                              "2 Chronicles",
                                                              "Ezra",
                                                              "Nehemiah",
                                                              "Esther",
                                                              "Job",
                                                              "Psalms",
                                                              "Proverbs",
                                                              "Ecclesiastes",
                                                              "Song of Solomon",
                                                              "Isaiah",
                                                              "Jeremiah",
                                                              "Lamentations",
                                                              "Ezekiel",
                                                              "Daniel",
                                                              "Hosea",
                                                              "Joel",
                                                              "Amos",
                                                              "Obadiah",
                                                              "Jonah",
                                                              "Micah",
                                                              "Nahum",
                                                              "Habakkuk",
                                                              "Zephaniah",
                                                              "Haggai",
                                                              "Zechariah",
                                                              "Malachi",
                                                              "Matthew",
                                                              "Mark",
                                                              "Luke",
                                                              "John",
                                                              "Acts",
                                                              "Romans",
                                                              "1 Corinthians",
                                                              "2 Corinthians",
                                                              "Galatians",
                                                              "Ephesians",
                                                              "Philippians",
                                                              "Colossians",
                                                              "1 Thessalonians",
                                                              "2 Thessalonians",
                                                              "1 Timothy",
                                                              "2 Timothy",
                                                              "Titus",
                                                              "Philemon",
                                                              "Hebrews",
                                                              "James",
                                                              "1 Peter",
                                                              "2 Peter",
                                                              "1 John",
                                                              "2 John",
                                                              "3 John",
                                                              "Jude",
                                                              "Revelation"};
        QHash<QString, std::int64_t> map;
        // The index counts from 0 and the books from 1, so Genesis at index 0 gets 1, "Song of
        // Solomon" at index 21 gets 22 and Revelation at index 65 gets 66.
        for (std::size_t i = 0; i < names.size(); ++i) map.insert(slug(QString::fromUtf8(names[i])), i + 1);
        return map;
    }();
    return numbers;
}

}  // namespace

// The slug must match in full: "PSALMS" gives 19, while "Psalm" or an abbreviation gives none.
std::optional<std::int64_t> canonicalBookNumber(const QString& name) {
    const auto it = numbersBySlug().constFind(slug(name));
    if (it == numbersBySlug().cend()) return std::nullopt;
    return *it;
}

// The chapter is compared first because it needs no lookup; a wrong chapter settles the answer
// before the name is turned into a slug.
bool verseIDInChapter(std::int64_t verseID, const QString& bookName, std::int64_t chapter) {
    if (corpus::VerseID::chapter(verseID) != chapter) return false;
    const auto book = canonicalBookNumber(bookName);
    // An unknown book counts as a match at this point, since the chapter has already agreed. A
    // known one must also equal the book part of the identifier.
    return !book || corpus::VerseID::book(verseID) == *book;
}

}  // namespace DodozadAre
