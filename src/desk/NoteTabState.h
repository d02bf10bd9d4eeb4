#pragma once
#include <QMap>
#include <QString>

namespace desk {

// What a note tab keeps in its descriptor: whether the note is read rendered ("noteMode" is
// "read") or edited ("edit", also anything else).
struct NoteTabState {
    static constexpr const char* modeKey = "noteMode";

    bool reading = false;

    bool operator==(const NoteTabState&) const = default;

    static NoteTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;
};

}  // namespace desk
