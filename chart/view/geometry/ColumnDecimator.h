#pragma once
// Shortens a polyline of whole device pixels without changing a drawn pixel: of each run of
// consecutive points in one pixel column only the first two, the lowest and the highest of
// the rest and the last two are kept (in path order). Within one column the path covers the
// span from the lowest to the highest point either way, and the segments on both sides of
// the run's ends are the full path's, so a solid one-pixel pen draws the same pixels.

#include "chart/view/geometry/PixelRect.h"

#include <vector>

class CColumnDecimator {
public:
    void Add(DevicePoint p);
    // The kept points so far, in path order; the decimator is then empty.
    std::vector<DevicePoint> Take();
    bool Empty() const { return out.empty() && run.empty(); }

private:
    void CloseRun();

    std::vector<DevicePoint> out;
    std::vector<DevicePoint> run; // the points of the current column
};
