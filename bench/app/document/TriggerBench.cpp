// One "Trigger Measurement" of 1,601 points with the NRW model, from the command to the
// channel's result containers refreshed, against the analyzer simulator over loopback through
// the handheld analyzers' module; and its parts: the calculation alone and the results'
// storing alone (the rest is the instrument I/O).

#include "app/document/MeasurementResults.h"
#include "app/document/TamrixDoc.h"
#include "platform/operator/HeadlessOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/Profile.h"
#include "sim/vna/ScpiPersonality.h"
#include "sim/vna/Server.h"
#include "tests/app/document/ModuleFactory.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace {

namespace reg = velloran::registry;

// Stores the results as the chart view's refresh does, after every measurement.
class RefreshingHost : public NoDocumentHost {
public:
    CTamrixDoc* doc = nullptr;
    void ExecuteActiveMeasurement(const std::string&, int channel) override {
        StoreMeasurementResults(*doc, channel, CPortPair(1, 2), 0);
    }
};

struct Bench {
    Bench()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-trigger-bench-" + std::to_string(std::random_device{}()))),
          sim(Config(), std::make_unique<velloran::sim::ScpiPersonality>()) {
        std::filesystem::create_directories(dir);
        store = std::make_unique<reg::Store>(dir / "registry.txt");
        const std::string key(reg::kInstrumentKey);
        store->createKey(key);
        store->setString(key, reg::instrument::kInstrumentClsid,
                         "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
        store->setString(key, reg::instrument::kInstrumentAddress, sim.socketResource());
        store->setString(key, reg::instrument::kCardClsid,
                         "{00000000-0000-0000-0000-000000000000}");
        doc = std::make_unique<CTamrixDoc>(profile, *store, host);
        host.doc = doc.get();
        doc->SetDocumentsFolder(dir / "Documents");
        doc->SetInstrumentFactory(doctest::ModuleFactory(TREKMOD_MODULE));
        doc->RunFirstIdleStep();
        CLine& line = *doc->channels.GetActiveChannel();
        line.holder.holderType = COAX;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = 10;
        line.holder.sampleThickness = 10;
        line.options.model = NRW;
        line.SetStartFrequency(1e9);
        line.SetStopFrequency(5e9);
        line.sweep.numPoints = 1601;
        doc->SetupActiveInstrument();
        sim.withAnalyzer([](auto& a) {
            a.setTrueCorrection();
            a.state().correction = velloran::sim::AnalyzerState::CorrectionKind::TwoPort;
            a.state().correctionPorts = {1, 2};
            return 0;
        });
    }
    ~Bench() {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static velloran::sim::AnalyzerConfig Config() {
        velloran::sim::AnalyzerConfig c;
        c.slab.epsilon = {4.0, -0.2};
        c.slab.mu = {1.5, -0.05};
        c.slab.thickness = 0.01;
        return c;
    }

    std::filesystem::path dir;
    velloran::sim::Server sim; // on the real clock, as an analyzer on the network

    velloran::ui::MemoryProfile profile;
    std::unique_ptr<reg::Store> store;
    velloran::op::HeadlessOperator ops;
    velloran::op::ScopedOperator useOp{ops};
    RefreshingHost host;
    std::unique_ptr<CTamrixDoc> doc;
};

Bench& Shared() {
    static Bench b;
    return b;
}

void BM_TriggerMeasurement1601Nrw(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        if (b.doc->TriggerMeasurement() != 0) {
            state.SkipWithError("the measurement failed");
            break;
        }
    }
}
// Each run waits through the sequence's pauses (about 10 s) with little CPU time, by which the
// library would size its runs without end: a fixed count, timed on the wall clock.
BENCHMARK(BM_TriggerMeasurement1601Nrw)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_Calculate1601Nrw(benchmark::State& state) {
    Bench& b = Shared();
    CLine& line = *b.doc->channels.GetActiveChannel();
    for (auto _ : state) {
        benchmark::DoNotOptimize(line.Calculate());
    }
}
BENCHMARK(BM_Calculate1601Nrw)->Unit(benchmark::kMillisecond);

void BM_StoreResults1601(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        StoreMeasurementResults(*b.doc, 1, CPortPair(1, 2), 0);
    }
}
BENCHMARK(BM_StoreResults1601)->Unit(benchmark::kMillisecond);

} // namespace
