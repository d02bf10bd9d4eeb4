#pragma once
#include "app/tabs/TabBody.h"

namespace app {

struct PaneEnvironment;
class NotesBrowserTabView;

// A notes tab in a pane: the notes browser, told of every change of its tab.
class NotesTabBody : public TabBody {
    Q_OBJECT
public:
    NotesTabBody(const PaneEnvironment& env, const layout_model::Pane& pane,
                 const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;
    NotesBrowserTabView* view() const { return view_; }

private:
    NotesBrowserTabView* view_;
};

}  // namespace app
