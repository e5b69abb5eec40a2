/*
 * Supplies trace values to the statistics of a math definition. ComputeStatistics passes a
 * CTraceStatisticsSource to the definition, which can then ask it for the kind, frequencies and
 * values of a trace.
 */
#include "chart/trace/TraceStatistics.h"

#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "model/containers/DataContainer.h"

int CTraceStatisticsSource::GetDataKind(const CNewTrace& trace) const {
    return trace.GetDataKind();
}

std::vector<double> CTraceStatisticsSource::GetFrequencies(const CNewTrace& trace) const {
    return trace.GetFrequencyList();
}

bool CTraceStatisticsSource::GetValues(const CNewTrace& trace, int format, std::vector<double>& f,
                                       std::vector<double>& x, std::vector<double>& y) const {
    // Math info is tried first, so a trace that also has a container still gives its evaluated
    // values. With neither, the result is false.
    if (CTraceMathInfo* info = trace.GetTraceMathInfo())
        return info->Evaluate(format, f, x, y);
    if (CDataContainer* c = trace.GetDataContainer())
        return c->GetPlotData(format, f, x, y);
    return false;
}

bool ComputeStatistics(CTraceMathInfo& info, int format, const std::vector<CNewTrace*>& traces,
                       std::vector<double>& f, std::vector<double>& x, std::vector<double>& y) {
    const CTraceStatisticsSource source;
    return info.Statistics(format, traces, source, f, x, y);
}
