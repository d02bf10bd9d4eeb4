/*
 * Presents the painted list to assistive technology as a list with children that exist only as
 * interfaces. sync() maps child numbers to item numbers, leaving snippets out, and every child
 * query calls it first. A child is created on its first request, registered with Qt and remembered
 * by its id. Each child carries the generation it was made for; once the list moves on, it answers
 * as invalid, and the next sync() deletes it. A press is queued and reaches the same onPick as a
 * mouse click.
 */
#include "app/notes/NotesPanelListAccessible.h"

#include "app/notes/NotesPanelList.h"

#include <QMetaObject>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

using Item = NotesPanelList::Item;

// One header, row or empty line of the list, valid while the list keeps the items it was made for.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(NotesPanelList* list, qsizetype item, quint64 generation)
        : list_(list), item_(item), generation_(generation) {}

    // The other methods read the list by item_, so they ask this first: after setItems() the same
    // number can mean another item or none.
    bool isValid() const override {
        return list_ && list_->itemsGeneration() == generation_ && item_ < list_->items().size();
    }
    // There is no QObject behind an item, so Qt knows it only by the id it was registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // A row titled "Grace" with the snippet "by faith" is named "Grace, by faith". Its description
    // joins the non-empty parts with spaces, so a missing range leaves no stray gap.
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        const Item& item = list_->items()[item_];
        if (kind == QAccessible::Name) {
            if (item.kind != Item::Kind::row) return item.text;
            const QString excerpt = excerptOf();
            return excerpt.isEmpty() ? item.text : item.text + QStringLiteral(", ") + excerpt;
        }
        if (kind == QAccessible::Description && item.kind == Item::Kind::row) {
            QStringList parts;
            for (const QString& part : {item.range, item.refKind, item.path})
                if (!part.isEmpty()) parts.append(part);
            return parts.join(u' ');
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect box = list_->itemRect(item_);
        // Accessibility rectangles are in screen coordinates, while itemRect() answers in the
        // list's own.
        return QRect(list_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override {
        if (!isValid()) return QAccessible::NoRole;
        return list_->items()[item_].kind == Item::Kind::row ? QAccessible::ListItem
                                                             : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect box = list_->itemRect(item_);
        // The visible region leaves out what a scroll area clips away, so a row scrolled out of
        // view counts as offscreen though the list itself is visible.
        if (!list_->isVisible() || list_->visibleRegion().intersected(box).isEmpty()) state.offscreen = true;
        if (!list_->isVisible()) state.invisible = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is a second base at its own address, and the
        // caller gets a bare void pointer that cannot be adjusted later.
        if (type == QAccessible::ActionInterface && isRow())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return isRow() ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !isRow()) return;
        // As a click: the pick may rebuild the list, so it runs after this call returns.
        QPointer<NotesPanelList> list = list_;
        // Copied now, because by the time the queued call runs this child may be deleted and the
        // item replaced. The list is guarded separately by its QPointer.
        const VaultKit::NoteRow note = list_->items()[item_].note;
        QMetaObject::invokeMethod(
            list_,
            [list, note] {
                if (list && list->onPick) list->onPick(note);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool isRow() const { return isValid() && list_->items()[item_].kind == Item::Kind::row; }
    // The snippet drawn under the row, when there is one.
    QString excerptOf() const {
        // A snippet belongs to the item directly before it, so only the next item is looked at.
        const auto& items = list_->items();
        const qsizetype next = item_ + 1;
        return next < items.size() && items[next].kind == Item::Kind::snippet ? items[next].text : QString();
    }

    QPointer<NotesPanelList> list_;
    qsizetype item_;
    quint64 generation_;
};

// Qt asks with the class name from the meta-object, which includes the namespace. Null leaves
// other objects to other factories.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("app::NotesPanelList") && object && object->isWidgetType())
        return new NotesPanelListAccessible(static_cast<NotesPanelList*>(object));
    return nullptr;
}

}  // namespace

NotesPanelListAccessible::NotesPanelListAccessible(NotesPanelList* list)
    : QAccessibleWidget(list, QAccessible::List) {}

// Registered children are kept by Qt's accessibility cache, not by this object, so they must be
// deleted through it by id.
NotesPanelListAccessible::~NotesPanelListAccessible() {
    for (const QAccessible::Id id : std::as_const(made_)) QAccessible::deleteAccessibleInterface(id);
}

void NotesPanelListAccessible::install() {
    // The static's initializer runs once, however many lists are constructed.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

NotesPanelList* NotesPanelListAccessible::list() const { return static_cast<NotesPanelList*>(widget()); }

void NotesPanelListAccessible::sync() const {
    // The flag tells the first call from a real match, since both generations start at 0.
    if (synced_ && generation_ == list()->itemsGeneration()) return;
    // New items: the children made for the old ones go (an assistive client holding one sees it
    // invalid), and the new ones are made as they are asked for.
    for (const QAccessible::Id id : std::as_const(made_)) QAccessible::deleteAccessibleInterface(id);
    made_.clear();
    itemOfChild_.clear();
    // A header, a row, its snippet and another row give 0, 1, 3: child 2 is item 3. The numbers
    // rise, which childAt() relies on for its binary search.
    const auto& items = list()->items();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].kind != Item::Kind::snippet) itemOfChild_.append(i);
    generation_ = list()->itemsGeneration();
    synced_ = true;
}

int NotesPanelListAccessible::childCount() const {
    sync();
    return int(itemOfChild_.size());
}

QAccessibleInterface* NotesPanelListAccessible::child(int index) const {
    sync();
    if (index < 0 || index >= itemOfChild_.size()) return nullptr;
    // Asking twice for the same child must give the same interface, so that clients can compare
    // and keep it.
    if (const auto found = made_.constFind(index); found != made_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* made = new ItemAccessible(list(), itemOfChild_[index], generation_);
    made_.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int NotesPanelListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    sync();
    if (!child) return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    // Only children already handed out have an id here, so the search covers those and not the
    // whole list.
    for (auto it = made_.cbegin(); it != made_.cend(); ++it)
        if (it.value() == id) return it.key();
    return -1;
}

QAccessibleInterface* NotesPanelListAccessible::childAt(int x, int y) const {
    sync();
    const QPoint point = list()->mapFromGlobal(QPoint(x, y));
    const qsizetype item = list()->itemAt(point);
    if (item < 0) return nullptr;
    // A snippet is read with the row above it.
    qsizetype target = item;
    if (list()->items()[target].kind == Item::Kind::snippet && target > 0) --target;
    // With items 0, 1, 3 as children, a point on snippet 2 becomes target 1 and gives child 1. A
    // target that is itself a snippet is not in the map and gives null.
    const auto found = std::lower_bound(itemOfChild_.cbegin(), itemOfChild_.cend(), target);
    if (found == itemOfChild_.cend() || *found != target) return nullptr;
    return child(int(found - itemOfChild_.cbegin()));
}

}  // namespace app
