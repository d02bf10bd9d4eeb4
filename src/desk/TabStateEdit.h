#pragma once
#include "layout_model/TabDescriptor.h"

#include <QMap>
#include <QString>
#include <QUuid>

namespace desk {

class LayoutController;

// Tab states are typed values, one per tab kind, each with its codec: `static State decode(const
// QMap<QString, QString>&)` and `QMap<QString, QString> encode(QMap<QString, QString> over) const`,
// which writes over a stored state only the keys whose fields differ from what that state decodes
// to. A state nobody edited therefore stores back byte for byte, unknown keys included.
namespace TabStateEdit {

// Writes a field's text under its key when the field differs from the stored one.
template <typename Field>
void put(QMap<QString, QString>& state, const QString& key, const Field& now, const Field& stored,
         const QString& text) {
    if (now != stored) state.insert(key, text);
}

// A stored state with one edit of its kind's value written over it.
template <typename State, typename Edit>
QMap<QString, QString> edited(const QMap<QString, QString>& stored, Edit change) {
    State state = State::decode(stored);
    change(state);
    return state.encode(stored);
}

// The entries of `after` whose text `before` lacks or holds otherwise.
QMap<QString, QString> changes(const QMap<QString, QString>& before, const QMap<QString, QString>& after);
// Each change to the desk, key by key; nothing without a desk.
void write(LayoutController* controller, const QUuid& tabID, const QMap<QString, QString>& changes);

// Stores a tab's state as its kind's value: what differs from the state stored for the tab goes to
// the desk. Returns the state as stored after it, for a view that keeps its own copy.
template <typename State>
QMap<QString, QString> store(LayoutController* controller, const QUuid& tabID,
                             const QMap<QString, QString>& stored, const State& state) {
    QMap<QString, QString> after = state.encode(stored);
    write(controller, tabID, changes(stored, after));
    return after;
}

template <typename State>
QMap<QString, QString> store(LayoutController* controller, const layout_model::TabDescriptor& tab,
                             const State& state) {
    return store(controller, tab.id, tab.state, state);
}

// The same for an edit of the value as the tab stores it.
template <typename State, typename Edit>
QMap<QString, QString> edit(LayoutController* controller, const layout_model::TabDescriptor& tab,
                            Edit change) {
    State state = State::decode(tab.state);
    change(state);
    return store(controller, tab, state);
}

}  // namespace TabStateEdit
}  // namespace desk
