#pragma once
#include <QHash>
#include <QString>

namespace desk {

// The note paths a note view currently shows on screen. A note view adds its path while it is
// visible and removes it when hidden or gone; views of the same note count separately. Citations
// go to a shown view (which appends into the text it edits) and otherwise straight to the file, so a
// note open only in a background tab is never left to a view that would not receive them.
class ShownNotes {
public:
    void add(const QString& relPath) { ++counts_[relPath]; }
    void remove(const QString& relPath) {
        auto it = counts_.find(relPath);
        if (it == counts_.end()) return;
        if (--it.value() <= 0) counts_.erase(it);
    }
    bool contains(const QString& relPath) const { return counts_.contains(relPath); }

private:
    QHash<QString, int> counts_;
};

}  // namespace desk
