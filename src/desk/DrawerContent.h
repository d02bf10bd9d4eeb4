#pragma once
#include "corpus/ApparatusTypes.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace corpus {
class ApparatusStore;
}

namespace desk {

// What the apparatus drawer shows for one chapter: five lists read afresh at every drawing, each
// query failing on its own (its list empty, the others kept).
struct DrawerContent {
    static constexpr int peopleCap = 8;
    static constexpr int placesCap = 8;

    bool hasStore = false;
    QList<corpus::ApparatusProfile> profiles;
    QList<corpus::TopicTag> topics;
    QList<corpus::GlossEntry> glosses;
    QList<corpus::Person> people;  // at most peopleCap
    QList<corpus::Place> places;   // at most placesCap

    enum class Section { profiles, topics, glosses, peopleAndPlaces };
    // Present sections, left to right; a section without rows takes no room.
    QList<Section> sections() const;
    // "Profiles", "Topical Threads", "Archaic Words", "People & Places" (shown in capitals).
    static QString title(Section section);

    // Without a store: an empty content whose hasStore is false (the drawer draws nothing).
    static DrawerContent load(const corpus::ApparatusStore* store, std::int64_t book, std::int64_t chapter);
    bool operator==(const DrawerContent&) const = default;
};

}  // namespace desk
