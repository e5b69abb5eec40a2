/*
 * Copies the charts' traces into CsvTrace values and writes them as CSV blocks. CollectCsvCharts
 * comes first; its result must stay alive and unchanged while WriteCsvTraceScopeBlocks runs,
 * because the groups hold pointers into it. The writer first sorts the traces into groups of equal
 * frequencies, then writes the channels' blocks and after them one block per chart that has traces
 * without channel. The tables themselves come from WriteCsvTraceTable, which picks a channel's
 * traces out of a group.
 */
#include "app/datafiles/CsvTraceScopes.h"

#include "app/datafiles/CsvStream.h"
#include "chart/document/ChartDocument.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "model/containers/DataContainer.h"
#include "platform/text/Printf.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace datafiles {
namespace {

constexpr const char* kEol = "\r\n";

CsvTrace Exported(const CNewTrace& trace) {
    CsvTrace t;
    t.channel = trace.GetChannel();
    t.label = "Tr" + std::to_string(trace.GetNumber()) + "  " + trace.GetName();
    t.plotFormat = trace.GetPlotFormat();
    t.frequencies = {trace.GetFrequencyList().begin(), trace.GetFrequencyList().end()};
    // The pair of values of the trace's kind. A statistic is computed by its chart, so the
    // trace itself gives them, not a copy outside the chart.
    std::vector<double> f, x, y;
    trace.GetFormattedValues(PairFormat(t.plotFormat), f, x, y);
    t.x = std::move(x);
    t.y = std::move(y);
    // The displayed values, kept by a copy that shows what the trace shows now.
    std::shared_ptr<CNewTrace> shown(trace.Clone().release());
    // The copy of a math trace is given the values the original holds now, but only when x and y
    // both have one value per frequency.
    if (shown && trace.GetType() == CNewTrace::kTypeMath &&
        trace.GetXValues().size() == trace.GetFrequencyList().size() &&
        trace.GetYValues().size() == trace.GetFrequencyList().size())
        shown->SetValues(trace.GetFrequencyList(), trace.GetXValues(), trace.GetYValues());
    // The function shares ownership of the copy, so it works after the chart's trace is gone and
    // when the CsvTrace is copied. std::function needs a copyable callable, which a captured
    // unique_ptr would not give. Without a copy it returns 0 and 0.
    t.displayAt = [shown](double f) {
        double x = 0.0;
        double y = 0.0;
        if (shown)
            shown->InterpolateAt(f, x, y);
        return std::pair{x, y};
    };
    return t;
}

// The first trace without channel is a statistic of the trace math whose values are computed.
bool StatisticsComputed(const CPlotModel& chart) {
    for (int t = 0; t < chart.GetTraceCount(); ++t) {
        const CNewTrace* trace = chart.GetTrace(t);
        if (trace == nullptr || trace->GetChannel() >= 1)
            continue;
        const CTraceMathInfo* info = trace->GetTraceMathInfo();
        // The first trace without channel decides for the whole chart; later ones are not looked
        // at.
        return info != nullptr && info->IsStatistics() && info->IsValid();
    }
    return false;
}

} // namespace

std::vector<CsvChart> CollectCsvCharts(const CChartDocument& charts, bool activeTraceOnly) {
    std::vector<CsvChart> out;
    if (activeTraceOnly) {
        CPlotModel* chart = charts.GetActivePlot();
        CNewTrace* trace = chart != nullptr ? chart->GetActiveTrace() : nullptr;
        if (trace != nullptr)
            out.push_back({charts.GetActivePlotIndex(), {Exported(*trace)}, false});
        return out;
    }
    for (int c = 0; c < charts.GetPlotCount(); ++c) {
        CPlotModel* chart = charts.GetPlot(c);
        if (chart == nullptr)
            continue;
        CsvChart exported;
        // Null charts are skipped, so this index can differ from the position in the result. The
        // statistics block therefore searches by index.
        exported.index = c;
        for (int t = 0; t < chart->GetTraceCount(); ++t)
            if (const CNewTrace* trace = chart->GetTrace(t))
                exported.traces.push_back(Exported(*trace));
        exported.statisticsComputed = StatisticsComputed(*chart);
        out.push_back(std::move(exported));
    }
    return out;
}

std::optional<std::int64_t> ActiveTraceDate(const CChartDocument& charts) {
    CPlotModel* chart = charts.GetActivePlot();
    CNewTrace* trace = chart != nullptr ? chart->GetActiveTrace() : nullptr;
    if (trace == nullptr || trace->GetDataContainer() == nullptr)
        return std::nullopt;
    return trace->GetDataContainer()->timeStamp;
}

std::string CsvTraceScopeBlocks(const std::vector<CsvChart>& charts, const CsvTraceScope& scope,
                                const std::function<std::string(int channel)>& channelHeader) {
    CsvStream out;
    WriteCsvTraceScopeBlocks(out, charts, scope, channelHeader);
    return out.Take();
}

void WriteCsvTraceScopeBlocks(CsvStream& out, const std::vector<CsvChart>& charts,
                              const CsvTraceScope& scope,
                              const std::function<std::string(int channel)>& channelHeader) {
    // With a single trace the comparison below is switched off and each trace opens its own group.
    const bool single = scope.activeTraceOnly;
    std::vector<std::vector<const CsvTrace*>> groups; // in the order they were formed
    std::set<int> channels;
    std::map<int, std::vector<const CsvTrace*>> unbound; // by chart index
    for (const CsvChart& chart : charts) {
        for (const CsvTrace& trace : chart.traces) {
            // A trace without channel is always noted for its chart's statistics block; whether it
            // also joins a frequency group depends on the scope.
            const bool bound = trace.channel >= 1;
            if (bound)
                channels.insert(trace.channel);
            else
                unbound[chart.index].push_back(&trace);
            if (!bound && !scope.unboundTracesJoinGroups)
                continue;
            // The lists must be equal value for value: {1e9, 2e9} and {1e9, 2.1e9} form two
            // groups. Comparing with the first member is enough, since the others matched it when
            // they joined.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
                return !single && g.front()->frequencies == trace.frequencies;
            });
            if (group == groups.end())
                groups.push_back({&trace});
            else
                group->push_back(&trace);
        }
    }
    for (int channel : channels) {
        out += channelHeader(channel);
        // Every group is offered to every channel. A group with traces of channels 1 and 2 thus
        // gives one table under each header, with only that channel's columns.
        for (const auto& group : groups)
            WriteCsvTraceTable(out, scope.unit, scope.format, channel, group);
    }
    for (const auto& [index, traces] : unbound) {
        // The index counts from 0, the heading from 1: index 0 gives "Chart1 statistics".
        out += velloran::text::Sprintf("Chart%d statistics", index + 1) + kEol;
        // Clang 14 cannot capture a structured binding in a lambda.
        const int chartIndex = index;
        const auto chart =
            std::find_if(charts.begin(), charts.end(),
                         [chartIndex](const CsvChart& c) { return c.index == chartIndex; });
        std::vector<const CsvTrace*> table;
        // Computed statistics are shown beside the chart's channel traces. These go in first, so
        // the first of them sets the table's frequency rows; otherwise the first trace without
        // channel does.
        if (chart != charts.end() && chart->statisticsComputed)
            for (const CsvTrace& t : chart->traces)
                if (t.channel >= 1)
                    table.push_back(&t);
        table.insert(table.end(), traces.begin(), traces.end());
        // -1 switches the channel filter off; a real channel number would leave out the traces
        // without channel.
        WriteCsvTraceTable(out, scope.unit, scope.format, -1, table);
    }
}

} // namespace datafiles
