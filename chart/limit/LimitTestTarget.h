#pragma once
// What the limit-test settings need of a chart to rerun its traces' tests. The chart
// implements it over its traces in chart order.

class ILimitTestTarget {
public:
    virtual ~ILimitTestTarget() = default;
    virtual int GetLimitTraceCount() const = 0;
    // The channel number of the trace at that position.
    virtual int GetLimitTraceChannel(int position) const = 0;
    // Recomputes the trace at that position (values and limit test).
    virtual void UpdateLimitTrace(int position) = 0;

protected:
    ILimitTestTarget() = default;
    ILimitTestTarget(const ILimitTestTarget&) = default;
    ILimitTestTarget& operator=(const ILimitTestTarget&) = default;
};
