#pragma once
#include "layout_model/Pane.h"
#include "layout_model/TabDescriptor.h"

#include <QUuid>
#include <QWidget>

class QLabel;

namespace app {

// The body of a pane's active tab. A body is built for one tab id and lives exactly as long as that
// tab stays its pane's active tab, so its own view state (scroll position, fields, selection) lasts
// as long as the tab is shown; every later change the pane sees is handed to refresh() instead of
// building the body again.
class TabBody : public QWidget {
    Q_OBJECT
public:
    explicit TabBody(const QUuid& tabID, QWidget* parent = nullptr);

    QUuid tabID() const { return tabID_; }
    // The pane, the tab or a model it reads may have changed; the default does nothing.
    virtual void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab);
    // The reader chose the tab (clicked its chip): a body the reader writes in takes the keyboard, as
    // it does when it is opened for writing. The default does nothing.
    virtual void takeKeyboard() {}

private:
    QUuid tabID_;
};

// The stand-in for a tab kind whose view does not exist yet: the kind's name, centred.
class PlaceholderTabBody : public TabBody {
    Q_OBJECT
public:
    PlaceholderTabBody(const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

}  // namespace app
