#pragma once
// What a statistic needs of each trace it runs over. The trace layer implements it, so the
// math layer never sees a trace's inside.

#include <vector>

class CNewTrace;

class IStatisticsSource {
public:
    virtual ~IStatisticsSource() = default;
    virtual int GetDataKind(const CNewTrace& trace) const = 0;
    virtual std::vector<double> GetFrequencies(const CNewTrace& trace) const = 0;
    // The trace's values in the format (a math trace's evaluation, else its container's).
    virtual bool GetValues(const CNewTrace& trace, int format, std::vector<double>& f,
                           std::vector<double>& x, std::vector<double>& y) const = 0;

protected:
    IStatisticsSource() = default;
    IStatisticsSource(const IStatisticsSource&) = default;
    IStatisticsSource& operator=(const IStatisticsSource&) = default;
};
