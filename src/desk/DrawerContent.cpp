/*
 * Gathers the rows a chapter's drawer needs from the store and derives from them which sections
 * exist and how they are headed. load runs the queries one after another, each wrapped by
 * orNothing, and trims or thins some results before keeping them. sections then looks only at
 * which lists ended up non-empty, so it needs no store.
 */
#include "desk/DrawerContent.h"

#include "corpus/ApparatusStore.h"
#include "desk/StoreFallback.h"

#include <QSet>

namespace desk {
DrawerContent DrawerContent::load(const corpus::ApparatusStore* store, std::int64_t book,
                                  std::int64_t chapter) {
    DrawerContent content;
    if (!store) return content;
    content.hasStore = true;
    content.profiles = orNothing("drawer query", [&] {
        return store->profiles(book, chapter, corpus::ApparatusStore::ProfileVerses::omitted);
    });
    content.topics = orNothing("drawer query", [&] { return store->topicTags(book, chapter); });
    // An archaic word glossed at several verses is one row: the reader wants the meaning once.
    QSet<std::pair<QString, QString>> seenGlosses;
    // The first gloss of each pair is kept, in store order. Case is folded for the word only:
    // "Thee" and "thee" with one definition make one row, while a second definition of the same
    // word gets its own.
    for (const corpus::GlossEntry& gloss :
         orNothing("drawer query", [&] { return store->glosses(book, chapter); }))
        if (!seenGlosses.contains({gloss.word.toCaseFolded(), gloss.definition})) {
            seenGlosses.insert({gloss.word.toCaseFolded(), gloss.definition});
            content.glosses.append(gloss);
        }
    // The cap is applied after the query; mid returns a shorter list whole.
    content.people =
        orNothing("drawer query", [&] { return store->people(book, chapter); }).mid(0, peopleCap);
    content.places =
        orNothing("drawer query", [&] { return store->places(book, chapter); }).mid(0, placesCap);
    return content;
}

QList<DrawerContent::Section> DrawerContent::sections() const {
    QList<Section> present;
    if (!profiles.isEmpty()) present << Section::profiles;
    if (!topics.isEmpty()) present << Section::topics;
    if (!glosses.isEmpty()) present << Section::glosses;
    // People and places share one section, so rows in either list are enough.
    if (!people.isEmpty() || !places.isEmpty()) present << Section::peopleAndPlaces;
    return present;
}

QString DrawerContent::title(Section section) {
    switch (section) {
        case Section::profiles:
            return QStringLiteral("Profiles");
        case Section::topics:
            return QStringLiteral("Topical Threads");
        case Section::glosses:
            return QStringLiteral("Archaic Words");
        case Section::peopleAndPlaces:
            return QStringLiteral("People & Places");
    }
    return {};
}

}  // namespace desk
