#pragma once
#include "corpus/GeoStore.h"

#include <QList>
#include <QString>

namespace desk {

// What the map tab asks the atlas to highlight. Two foci are the same focus when their ids are equal:
// the atlas applies a focus once, the first time its id comes.
struct MapFocus {
    QString id;
    QList<corpus::GeoPlace> places;
    bool frame = false;  // fit the view to the places when the focus first arrives
    bool operator==(const MapFocus& other) const { return id == other.id; }
};

}  // namespace desk
