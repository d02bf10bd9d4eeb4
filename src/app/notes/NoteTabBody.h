#pragma once
#include "app/tabs/TabBody.h"

namespace app {

struct PaneEnvironment;
class NoteTabView;

// A note tab in a pane: the note's view, told of every change of its tab (a rename or move
// retargets it, the reading mode lives in its state).
class NoteTabBody : public TabBody {
    Q_OBJECT
public:
    NoteTabBody(const PaneEnvironment& env, const layout_model::TabDescriptor& tab,
                QWidget* parent = nullptr);
    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;
    void takeKeyboard() override;
    NoteTabView* view() const { return view_; }

private:
    NoteTabView* view_;
};

}  // namespace app
