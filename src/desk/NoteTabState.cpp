/*
 * Keeps a note tab's reading mode as "read" or "edit" under one key of the tab's state.
 */
#include "desk/NoteTabState.h"

#include "desk/TabStateEdit.h"

namespace desk {

NoteTabState NoteTabState::decode(const QMap<QString, QString>& state) {
    // A missing key or other text counts as editing.
    return {state.value(QString::fromLatin1(modeKey)) == QLatin1String("read")};
}

QMap<QString, QString> NoteTabState::encode(QMap<QString, QString> over) const {
    const NoteTabState stored = decode(over);
    TabStateEdit::put(over, QString::fromLatin1(modeKey), reading, stored.reading,
                      reading ? QStringLiteral("read") : QStringLiteral("edit"));
    return over;
}

}  // namespace desk
