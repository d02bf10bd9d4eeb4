#pragma once
// Small builders and a one-line picture of a tree, so tables of cases can state whole layouts.
#include "layout_model/Layout.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <ostream>

namespace layout_model {

inline void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.encoded().toStdString(); }
inline void PrintTo(const LayoutNode& node, std::ostream* os) { *os << Layout(node).encoded().toStdString(); }
inline void PrintTo(const Pane& pane, std::ostream* os) { PrintTo(LayoutNode(pane), os); }

}  // namespace layout_model

namespace layouttest {

using namespace layout_model;

inline TabDescriptor tab(TabKind kind, const QString& resource = {}) {
    return TabDescriptor::make(kind, resource);
}
inline TabDescriptor tab(TabKind kind, const QString& resource, const QString& position) {
    return TabDescriptor::make(kind, resource, position);
}

// A pane built field by field, so `activeTab` is kept exactly as given (as a decoded pane would be).
inline Pane rawPane(QList<TabDescriptor> tabs, std::int64_t activeTab = 0,
                    std::optional<QString> linkSet = {}) {
    Pane p;
    p.id = QUuid::createUuid();
    p.tabs = std::move(tabs);
    p.activeTab = activeTab;
    p.linkSet = std::move(linkSet);
    return p;
}

inline QString describe(const TabDescriptor& t) {
    QString out = rawValue(t.kind) + ':' + t.resourceID;
    if (t.position) out += '@' + *t.position;
    if (!t.state.isEmpty()) {
        QStringList entries;
        for (auto it = t.state.cbegin(); it != t.state.cend(); ++it) entries << it.key() + '=' + it.value();
        out += '{' + entries.join(';') + '}';
    }
    return out;
}

// "A#0[scripture:kjv@43003016]" for a pane (link set or "-", shown index, tabs);
// "H0.62(<first> | <second>)" for a split. Ids are left out so shapes of fresh trees compare.
inline QString describe(const LayoutNode& node) {
    if (const Pane* p = node.asPane()) {
        QStringList tabs;
        for (const TabDescriptor& t : p->tabs) tabs << describe(t);
        return p->linkSet.value_or("-") + '#' + QString::number(p->activeTab) + '[' + tabs.join(',') + ']';
    }
    const Split& s = *node.asSplit();
    return QString(s.axis == Axis::horizontal ? "H" : "V") + QString::number(s.ratio) + '(' +
           describe(s.first) + " | " + describe(s.second) + ')';
}
inline QString describe(const Layout& layout) { return describe(layout.root); }

// Every pane and tab id of a tree, in tree order.
inline QList<QUuid> allIds(const Layout& layout) {
    QList<QUuid> ids;
    for (const Pane& p : layout.panes()) {
        ids << p.id;
        for (const TabDescriptor& t : p.tabs) ids << t.id;
    }
    return ids;
}

}  // namespace layouttest
