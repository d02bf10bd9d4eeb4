#pragma once
#include "app/tabs/TabBody.h"

namespace app {

struct PaneEnvironment;
class PeopleTabView;

// A people tab in a pane: the people, places and timeline view, told of every change of its tab.
class PeopleTabBody : public TabBody {
    Q_OBJECT
public:
    PeopleTabBody(const PaneEnvironment& env, const layout_model::Pane& pane,
                  const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;
    PeopleTabView* view() const { return view_; }

private:
    PeopleTabView* view_ = nullptr;
};

}  // namespace app
