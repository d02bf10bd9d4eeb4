#pragma once
#include "layout_model/Layout.h"
#include "layout_model/TabDescriptor.h"
#include "layout_model/TabKind.h"

#include <QMap>
#include <QString>
#include <optional>

namespace corpus {
class Canon;
}

namespace desk {

class StoreRegistry;

// What each tab kind is, apart from how it is drawn: its title and icon, the resource a new tab of
// it opens, whether it follows the reader, and its follow switch in the tab's state.
namespace TabKindPolicy {

// The title that names a tab everywhere in the window: the scripture tab's chapter, the note's
// file name, the chosen dictionary, commentator or work when its store knows it.
QString title(const layout_model::TabDescriptor& tab, const corpus::Canon& canon, StoreRegistry& stores);
// The symbol name of a kind's icon.
QString icon(layout_model::TabKind kind);
// The resource a new tab of the kind opens ("kjv", "commentary", …; empty for notes, research,
// the notes browser and the canvas).
QString defaultResource(layout_model::TabKind kind);
// Scripture and commentary tabs start at the reader's position and are re-pointed when it moves.
bool followsReader(layout_model::TabKind kind);

// The state key of the pane header's follow switch: "sync" for scripture, "follow" for commentary
// and map; none for kinds without the switch.
std::optional<QString> followKey(layout_model::TabKind kind);
// A commentary tab follows only when its value is "1"; scripture and map tabs unless it is "0".
bool isFollowing(const layout_model::TabDescriptor& tab);
// What a click on the switch writes under the key: the toggled state's stored value.
QString followValueAfterToggle(const layout_model::TabDescriptor& tab);
// The state a click on the switch writes: the toggled switch; nothing for kinds without it.
QMap<QString, QString> followToggle(const layout_model::TabDescriptor& tab);

// State a tab's view writes for itself and shows already (the scripture tab's scroll offset): a
// change of it alone is saved with the desk but gives the window nothing to draw again.
bool isViewOwnState(layout_model::TabKind kind, const QString& key);
// Whether two layouts differ at most in such state.
bool differsOnlyInViewOwnState(const layout_model::Layout& a, const layout_model::Layout& b);

}  // namespace TabKindPolicy
}  // namespace desk
