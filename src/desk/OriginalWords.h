#pragma once
#include <QList>
#include <QStringList>
#include <cstdint>

namespace corpus {
class StrongsStore;
}

namespace desk {

// The verses that say what a question asks in the words of the original, where the KJV's English
// differs: "who built the ark" is Heb 11:7, "Noah … prepared an ark", because the Greek word
// rendered "prepared" there is rendered "built" elsewhere. A keyword is said by the entries the KJV
// mostly renders by one of its forms; a verse says every keyword when it holds one such entry for
// each of them.
namespace OriginalWords {

// The verses, ascending, that hold an entry of each keyword, when there are at most `limit` of them
// (more name no one thing the question is about). Empty for fewer than two keywords, or when a
// keyword is the rendering of no entry, its stems included ("shipwrecked": "shipwreck").
QList<std::int64_t> versesSayingAll(const corpus::StrongsStore& strongs, const QStringList& keywords,
                                    qsizetype limit);

}  // namespace OriginalWords
}  // namespace desk
