#pragma once
// Statistics traces (mean, upper and lower deviation band) over a chart's traces.

#include "chart/math/StatisticsSource.h"

#include <vector>

class CNewTrace;
class CTraceMathInfo;

// Trace values for a statistic: a math trace's evaluation (real arithmetic), another
// trace's container values.
class CTraceStatisticsSource : public IStatisticsSource {
public:
    int GetDataKind(const CNewTrace& trace) const override;
    std::vector<double> GetFrequencies(const CNewTrace& trace) const override;
    bool GetValues(const CNewTrace& trace, int format, std::vector<double>& f,
                   std::vector<double>& x, std::vector<double>& y) const override;
};

// Runs the definition's statistic over the traces in a format.
bool ComputeStatistics(CTraceMathInfo& info, int format, const std::vector<CNewTrace*>& traces,
                       std::vector<double>& f, std::vector<double>& x, std::vector<double>& y);
