#include "programs/vudo/VudoDataFileView.h"

#include "app/datafiles/CsvFile.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/containers/DataContainer.h"

#include <memory>

namespace vudo {

namespace {
datafiles::CsvTrace Exported(const CNewTrace& trace) {
    datafiles::CsvTrace t;
    t.channel = trace.GetChannel();
    t.label = "Tr" + std::to_string(trace.GetNumber()) + "  " + trace.GetName();
    t.plotFormat = trace.GetPlotFormat();
    t.frequencies = {trace.GetFrequencyList().begin(), trace.GetFrequencyList().end()};
    // The pair of values of the trace's kind, from a copy shown in the pair format.
    std::unique_ptr<CNewTrace> pair = trace.Clone();
    if (pair) {
        pair->SetPlotFormat(datafiles::PairFormat(t.plotFormat));
        t.x = {pair->GetXValues().begin(), pair->GetXValues().end()};
        t.y = {pair->GetYValues().begin(), pair->GetYValues().end()};
    }
    std::shared_ptr<CNewTrace> shown(trace.Clone().release());
    t.displayAt = [shown](double f) {
        double x = 0.0;
        double y = 0.0;
        if (shown) {
            shown->InterpolateAt(f, x, y);
        }
        return std::pair{x, y};
    };
    return t;
}
} // namespace

std::optional<std::pair<std::string, std::string>> VudoDataFileView::ActiveChartTitles() {
    CPlotModel* chart = view_ != nullptr ? view_->GetActivePlot() : nullptr;
    if (chart == nullptr) {
        return std::nullopt;
    }
    return std::pair{chart->GetTitle(), chart->GetSubtitle()};
}

std::vector<datafiles::CsvChart> VudoDataFileView::Charts(bool activeTraceOnly) {
    std::vector<datafiles::CsvChart> charts;
    if (view_ == nullptr) {
        return charts;
    }
    if (activeTraceOnly) {
        CPlotModel* chart = view_->GetActivePlot();
        CNewTrace* trace = chart != nullptr ? chart->GetActiveTrace() : nullptr;
        if (trace != nullptr) {
            charts.push_back({view_->GetActivePlotIndex(), {Exported(*trace)}, false});
        }
        return charts;
    }
    for (int c = 0; c < view_->GetPlotCount(); ++c) {
        CPlotModel* chart = view_->GetPlot(c);
        if (chart == nullptr) {
            continue;
        }
        datafiles::CsvChart exported;
        exported.index = c;
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            if (CNewTrace* trace = chart->GetTrace(t)) {
                exported.traces.push_back(Exported(*trace));
            }
        }
        charts.push_back(std::move(exported));
    }
    return charts;
}

std::optional<std::int64_t> VudoDataFileView::ActiveTraceDate() {
    CPlotModel* chart = view_ != nullptr ? view_->GetActivePlot() : nullptr;
    CNewTrace* trace = chart != nullptr ? chart->GetActiveTrace() : nullptr;
    if (trace == nullptr || trace->GetDataContainer() == nullptr) {
        return std::nullopt;
    }
    return trace->GetDataContainer()->timeStamp;
}

} // namespace vudo
