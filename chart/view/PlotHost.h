#pragma once
// What a chart needs of the view that shows it: a new layout after a maximize toggle and the
// pointer's shape.

class IPlotHost {
public:
    enum Pointer { kArrow, kCross, kHand };
    virtual ~IPlotHost() = default;
    virtual void LayoutCharts() = 0;
    virtual void SetPointer(Pointer shape) = 0;
};
