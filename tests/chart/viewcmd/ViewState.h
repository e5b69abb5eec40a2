#pragma once
// What the command tests compare: the chart document's charts in order, each with its texts and its
// traces in order (id, name, the object itself), and a short text of the same for readable
// expectations ("C0/S0[1 A,2 B*]": title/subtitle, then id and name, * for the active trace).

#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/document/ChartDocument.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "tests/chart/support/ChartRegistries.h"

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace velloran::chart::test {

struct TraceState {
    int id;
    std::string name;
    const CNewTrace* object;
    bool operator==(const TraceState&) const = default;
};

struct ChartState {
    const CPlotModel* object;
    std::string title;
    std::string subtitle;
    std::vector<TraceState> traces;
    bool operator==(const ChartState&) const = default;
};

using ViewState = std::vector<ChartState>;

inline ViewState StateOf(const CChartDocument& view) {
    ViewState out;
    for (int c = 0; c < view.GetPlotCount(); ++c) {
        const CPlotModel* plot = view.GetPlot(c);
        ChartState chart{plot, plot->GetTitle(), plot->GetSubtitle(), {}};
        for (int t = 0; t < plot->GetTraceCount(); ++t) {
            const CNewTrace* trace = plot->GetTrace(t);
            chart.traces.push_back({trace->GetId(), trace->GetName(), trace});
        }
        out.push_back(chart);
    }
    return out;
}

inline std::string TextOf(const CChartDocument& view) {
    std::ostringstream s;
    for (int c = 0; c < view.GetPlotCount(); ++c) {
        const CPlotModel* plot = view.GetPlot(c);
        s << (c > 0 ? " " : "") << plot->GetTitle() << "/" << plot->GetSubtitle() << "[";
        for (int t = 0; t < plot->GetTraceCount(); ++t) {
            const CNewTrace* trace = plot->GetTrace(t);
            s << (t > 0 ? "," : "") << trace->GetId() << " " << trace->GetName()
              << (trace->IsActive() ? "*" : "");
        }
        s << "]";
    }
    return s.str();
}

inline void PrintTo(const TraceState& t, std::ostream* os) {
    *os << t.id << " " << t.name << " @" << t.object;
}

inline void PrintTo(const ChartState& c, std::ostream* os) {
    *os << c.title << "/" << c.subtitle << " @" << c.object << " [";
    for (const TraceState& t : c.traces) {
        PrintTo(t, os);
        *os << "; ";
    }
    *os << "]";
}

// A data trace over channel 7's results (e' = 2, 3, 4 at 1, 2 and 3 GHz), named.
inline std::unique_ptr<CNewTrace> NamedTrace(const std::string& name) {
    const CMeasDataId id(7, 0);
    CDataContainer* results = GetActiveMeasMgr()->GetContainer(8, id);
    if (results->GetFrequencies().empty()) {
        results->SetFrequencies(std::vector<double>{1e9, 2e9, 3e9});
        results->SetData(CDataContainer::kPermittivityKey,
                         CDataContainer::Array{{2, -0.1}, {3, -0.2}, {4, -0.3}});
        results->valid = true;
    }
    std::unique_ptr<CNewTrace> t(CreateTrace(*GetActiveMeasMgr(), 8, id));
    t->SetName(name);
    return t;
}

// A document (no window) whose charts are titled C0, C1 ... with subtitles S0, S1 ... and hold the
// named traces in order (ids from 1 in that order); the last chart is the active one.
class ViewCommands : public HeadlessChartRegistries {
protected:
    void Make(const std::vector<std::vector<std::string>>& charts) {
        view = std::make_unique<CChartDocument>();
        view->OnInitialUpdate();
        for (std::size_t c = 0; c < charts.size(); ++c) {
            if (c > 0)
                view->AddNewPlot();
            const int index = static_cast<int>(c);
            view->SetPlotTitle(index, "C" + std::to_string(c), nullptr);
            view->SetPlotSubtitle(index, "S" + std::to_string(c), nullptr);
            for (const std::string& name : charts[c]) {
                auto t = NamedTrace(name);
                view->InsertTrace(index, -1, t, true);
            }
        }
    }
    void TearDown() override {
        GetCommandHistory().Clear();
        view.reset();
        HeadlessChartRegistries::TearDown();
    }
    std::unique_ptr<CChartDocument> view;
};

} // namespace velloran::chart::test
