/*
 * Finds which entries of a tab's state map changed and sends only those to the desk, so storing an
 * unedited state makes no desk calls.
 */
#include "desk/TabStateEdit.h"

#include "desk/LayoutController.h"

namespace desk::TabStateEdit {

QMap<QString, QString> changes(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QMap<QString, QString> out;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A key absent from `before` counts as changed even when its new text is empty. Keys found
        // only in `before` are not reported, so a removal does not reach the desk.
        const auto stored = before.constFind(it.key());
        if (stored == before.cend() || *stored != it.value()) out.insert(it.key(), it.value());
    }
    return out;
}

void write(LayoutController* controller, const QUuid& tabID, const QMap<QString, QString>& changes) {
    if (!controller) return;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        controller->setTabState(tabID, it.key(), it.value());
}

}  // namespace desk::TabStateEdit
