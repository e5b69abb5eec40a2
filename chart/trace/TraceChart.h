#pragma once
// What a trace needs of the chart that holds it. The chart model implements it.

#include <vector>

class CGuiEventDispatcher;
class CLimitTestMgr;
class CNewTrace;

class ITraceChart {
public:
    virtual ~ITraceChart() = default;
    virtual CGuiEventDispatcher* GetEventDispatcher() = 0;
    // The chart's own limit-test settings, which the traces' tests use.
    virtual CLimitTestMgr* GetLimitTestSettings() = 0;
    // The values of a statistics trace of this chart in a format, from the chart's other
    // traces. False when they cannot be computed.
    virtual bool ComputeStatisticsValues(CNewTrace& trace, int format, std::vector<double>& f,
                                         std::vector<double>& x, std::vector<double>& y) = 0;

protected:
    ITraceChart() = default;
    ITraceChart(const ITraceChart&) = default;
    ITraceChart& operator=(const ITraceChart&) = default;
};
