#pragma once
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPointer>

namespace app {

class NotesPanelList;

// What assistive technology reads of the painted notes list: one child per header, row and empty
// line (a row's excerpt belongs to its row), each named by its text. A row is named by its note's
// title and excerpt, described by its range, kind and path, and pressed like a click. The children
// are made when asked for and dropped when the list gets new items.
class NotesPanelListAccessible : public QAccessibleWidget {
public:
    explicit NotesPanelListAccessible(NotesPanelList* list);
    ~NotesPanelListAccessible() override;

    // The factory installed once for the application: this interface for every NotesPanelList.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    void sync() const;
    NotesPanelList* list() const;

    // The item index of each child, for the items' generation they were made in.
    mutable QList<qsizetype> itemOfChild_;
    mutable QHash<int, QAccessible::Id> made_;
    mutable quint64 generation_ = 0;
    mutable bool synced_ = false;
};

}  // namespace app
