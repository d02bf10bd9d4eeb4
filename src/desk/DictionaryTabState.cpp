/*
 * Converts between a dictionary tab's string map and its typed form; encoding first decodes the
 * map it writes over, so put receives the stored choice beside the new one.
 */
#include "desk/DictionaryTabState.h"

#include "desk/TabStateEdit.h"

namespace desk {

DictionaryTabState DictionaryTabState::decode(const QMap<QString, QString>& state) {
    const auto dict = state.constFind(QString::fromLatin1(dictKey));
    if (dict == state.cend()) return {};
    return {*dict};
}

QMap<QString, QString> DictionaryTabState::encode(QMap<QString, QString> over) const {
    const DictionaryTabState stored = decode(over);
    TabStateEdit::put(over, QString::fromLatin1(dictKey), dict, stored.dict, dict.value_or(QString()));
    return over;
}

}  // namespace desk
