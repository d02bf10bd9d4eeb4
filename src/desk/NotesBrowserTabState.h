#pragma once
#include <QMap>
#include <QString>

namespace desk {

// What a notes browser tab keeps in its descriptor: whether the note list shows (hidden by "list"
// "0").
struct NotesBrowserTabState {
    static constexpr const char* listKey = "list";

    bool listShown = true;

    bool operator==(const NotesBrowserTabState&) const = default;

    static NotesBrowserTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;
};

}  // namespace desk
