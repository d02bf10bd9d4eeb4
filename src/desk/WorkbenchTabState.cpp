/*
 * Converts the workbench tab's chosen book between a number and the decimal text stored in the
 * tab's state map.
 */
#include "desk/WorkbenchTabState.h"

#include "VaultKit/LinkURL.h"
#include "desk/TabStateEdit.h"

namespace desk {

WorkbenchTabState WorkbenchTabState::decode(const QMap<QString, QString>& state) {
    const QString book = state.value(QString::fromLatin1(vocabBookKey));
    if (book.isEmpty()) return {};
    return {VaultKit::readSignedDecimal(book)};
}

QMap<QString, QString> WorkbenchTabState::encode(QMap<QString, QString> over) const {
    const WorkbenchTabState stored = decode(over);
    // No book is written as an empty text over a stored number; decode turns that back into none,
    // and the tab follows the reader again.
    TabStateEdit::put(over, QString::fromLatin1(vocabBookKey), vocabBook, stored.vocabBook,
                      vocabBook ? QString::number(*vocabBook) : QString());
    return over;
}

}  // namespace desk
