/*
 * Reads the list as shown unless the stored value is exactly "0", so a missing key counts as
 * shown; encoding decodes the stored map first to compare against it.
 */
#include "desk/NotesBrowserTabState.h"

#include "desk/TabStateEdit.h"

namespace desk {

NotesBrowserTabState NotesBrowserTabState::decode(const QMap<QString, QString>& state) {
    return {state.value(QString::fromLatin1(listKey)) != QLatin1String("0")};
}

QMap<QString, QString> NotesBrowserTabState::encode(QMap<QString, QString> over) const {
    const NotesBrowserTabState stored = decode(over);
    TabStateEdit::put(over, QString::fromLatin1(listKey), listShown, stored.listShown,
                      listShown ? QString() : QStringLiteral("0"));
    return over;
}

}  // namespace desk
