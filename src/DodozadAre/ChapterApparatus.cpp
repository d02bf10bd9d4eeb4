/*
 * Gathers a chapter's glosses, topic tags and red-letter spans into maps keyed by verse number
 * within the chapter, and gives no apparatus at all when the three come out empty.
 */
#include "DodozadAre/ChapterApparatus.h"

#include "corpus/VerseID.h"

#include <QHashFunctions>
#include <QSet>
#include <algorithm>

namespace DodozadAre {

size_t qHash(const Gloss& gloss, size_t seed) {
    return qHashMulti(seed, gloss.word, gloss.shortText, gloss.webster, gloss.source);
}

bool ChapterApparatus::isEmpty() const {
    return glossesByVerse.isEmpty() && marginNotes.isEmpty() && redSpansByVerse.isEmpty();
}

std::optional<ChapterApparatus> ChapterApparatus::assemble(
    const QList<corpus::GlossEntry>& glosses, const QList<corpus::TopicTag>& topics,
    const QMap<std::int64_t, QList<RedSpan>>& redSpans) {
    ChapterApparatus apparatus;
    for (const corpus::GlossEntry& entry : glosses)
        apparatus.glossesByVerse[corpus::VerseID::verse(entry.verseID)].append(
            {entry.word, entry.definition, entry.webster, entry.source});

    // Each topic is kept only where it is first met, so the tags must run in verse order. The
    // stable sort leaves tags of one verse in the order given.
    QList<corpus::TopicTag> ordered = topics;
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const corpus::TopicTag& a, const corpus::TopicTag& b) { return a.verseID < b.verseID; });
    QSet<QString> seen;
    for (const corpus::TopicTag& tag : ordered) {
        if (seen.contains(tag.topicID)) continue;
        seen.insert(tag.topicID);
        apparatus.marginNotes[corpus::VerseID::verse(tag.verseID)].right.append({tag.topicID, tag.name});
    }

    // Empty span lists are skipped, because a verse key with nothing under it would make isEmpty()
    // false.
    for (auto it = redSpans.begin(); it != redSpans.end(); ++it)
        if (!it.value().isEmpty()) apparatus.redSpansByVerse[corpus::VerseID::verse(it.key())] = it.value();

    if (apparatus.isEmpty()) return std::nullopt;
    return apparatus;
}

}  // namespace DodozadAre
