#pragma once

#include <thread>

namespace platform {

// Qt's raster engine splits a tall fill (a scroll bar's groove, a tool bar's shading) over helper
// threads that it starts at the first such fill from a thread outside a pool. Done in the window's
// first paint, starting them costs the frame several milliseconds; this does one throwaway fill
// on a thread of its own while the models load, so the helpers are waiting when the window
// paints. Made after the QGuiApplication; destroying it waits for the fill (about a millisecond).
class RasterWarmUp {
public:
    RasterWarmUp();
    ~RasterWarmUp();
    RasterWarmUp(const RasterWarmUp&) = delete;
    RasterWarmUp& operator=(const RasterWarmUp&) = delete;

private:
    // Not a pool thread: the engine does not split a fill made on one, so it would start nothing.
    std::thread thread_;
};

}  // namespace platform
