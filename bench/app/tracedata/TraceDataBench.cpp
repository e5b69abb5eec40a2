// The trace-data table of a long material trace: the rebuild that a new trace or a format
// change costs, and the cells of one screenful formatted on demand.
#include "app/tracedata/TraceDataTable.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "tests/chart/trace/TraceFixture.h"

#include <benchmark/benchmark.h>

namespace {

struct LongTrace {
    CDataContainerMgr registry;
    CScreenTraceMgr screen;
    CScaleCouplingMgr global;
    CPlotModel chart{&screen, &global};

    explicit LongTrace(int points) {
        std::vector<double> f;
        std::vector<Cplx> e, u;
        for (int i = 0; i < points; ++i) {
            f.push_back(1e6 + 1e5 * i);
            e.emplace_back(3.0 + 1e-5 * i, 0.01);
            u.emplace_back(1.0, 1e-6 * i);
        }
        chart.InsertTrace(MakeDataTrace(MakeMaterial(registry, f, e, u), 1), -1, true);
    }
};

void BM_RebuildTable(benchmark::State& state) {
    LongTrace trace(static_cast<int>(state.range(0)));
    tracedata::TraceDataTable table;
    for (auto _ : state) {
        table.Update(&trace.chart, true);
        benchmark::DoNotOptimize(table.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RebuildTable)->Arg(1601)->Arg(50000)->Unit(benchmark::kMillisecond);

// Forty visible rows of seven columns, as one repaint of the list asks for them.
void BM_ScreenfulOfCells(benchmark::State& state) {
    LongTrace trace(50000);
    tracedata::TraceDataTable table;
    table.Update(&trace.chart, true);
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + 40; ++r)
            for (int c = 0; c < 7; ++c)
                benchmark::DoNotOptimize(table.CellText(r, c));
        top = (top + 997) % (50000 - 40);
    }
}
BENCHMARK(BM_ScreenfulOfCells)->Unit(benchmark::kMicrosecond);

} // namespace
