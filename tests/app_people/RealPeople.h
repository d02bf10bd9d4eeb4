#pragma once
// What the tests on the real databases look up in the apparatus.
#include "corpus/ApparatusStore.h"

#include <optional>

namespace realpeople {

// The apparatus's Paul: of the people named exactly so, the one with the most verses.
inline std::optional<corpus::Person> paul(const corpus::ApparatusStore& store) {
    std::optional<corpus::Person> best;
    qsizetype most = -1;
    for (const corpus::Person& p : store.searchPeople("Paul", 60)) {
        if (p.name != "Paul") continue;
        const qsizetype count = store.personVerses(p.id, 200).size();
        if (count > most) {
            most = count;
            best = p;
        }
    }
    return best;
}

}  // namespace realpeople
