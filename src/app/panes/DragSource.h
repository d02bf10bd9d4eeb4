#pragma once
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QMimeData;
class QWidget;

namespace app {

// The drags the window starts itself (tab chips, module rail rows) and the desk changes that drops
// ask for. A drop arrives while the source's drag loop still runs; the change it asks for can delete
// the very chip or row that started the drag, so such a change waits until that loop has returned.
class DragSource {
public:
    // The drag item: the text alone, as plain text.
    static QMimeData* textItem(const QString& text);
    // Starts a move drag of the text from `source` and returns when it is over.
    static void exec(QWidget* source, const QString& text);
    // Runs `change` on a later turn of the event loop, after any drag of ours has ended; nothing
    // when `context` is gone by then.
    static void afterDrag(QObject* context, std::function<void()> change);
    static bool isDragging();
    // Whether a press at `from` held down while the pointer went to `to` has become a drag.
    static bool isDragMove(QPoint from, QPoint to);
};

}  // namespace app
