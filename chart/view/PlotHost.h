#pragma once
// What a chart needs of the view that shows it: a new layout after a maximize toggle, the
// pointer's shape and the name of a display format in the application's words.

#include <string>

class IPlotHost {
public:
    enum Pointer { kArrow, kCross, kHand };
    virtual ~IPlotHost() = default;
    virtual void LayoutCharts() = 0;
    virtual void SetPointer(Pointer shape) = 0;
    // The long name written above the grid for a display format (0-18).
    virtual std::wstring FormatLongName(int format) = 0;
};
