#pragma once
#include "tools/probes/ResearchProbe.h"

namespace app {

// The research probe of the application: the desk's probe with the picture of the study window that
// its screenshot run takes.
class ResearchProbe : public desk::ResearchProbe {
public:
    using desk::ResearchProbe::ResearchProbe;

    // The start-up hook: picks the mode from this process's flags and runs it 3 s from now. Returns
    // at once; does nothing without a mode.
    static void schedule(desk::LayoutController* controller);

protected:
    // The first visible application window (not a menu, tool tip or popup; in the order first shown)
    // drawn as PNG: the central widget of a main window, without its tool bar and frame.
    WindowPicture windowPicture() const override;
};

}  // namespace app
