// Dera's calibration wizard against the simulator's arch over loopback, the Trekmod module and
// the simulator on one virtual clock: the analyzer's pauses (500 ms before every command
// holding "INIT:", the 100 ms completion polls, the sweep's 100 and 150 ms) pass at once, so
// the wall time is what the arithmetic, the module's commands and the simulator take. The
// counter "pauses_s" is the virtual time one run spends in the pauses, what the wizard takes
// at the analyzer on a real clock beside the wall time. Both measuring pages (TE and TM) and
// the computation after Finish, and the computation alone on the measured references.

#include "methods/arch/channel/Arch.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/methods/arch/support/ArchOnSimulator.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace {

// Moves the arch when asked; every other question gets its default.
using FixtureOperator = archtest::AtTheArch<velloran::op::ScriptedOperator>;

struct Bench {
    explicit Bench(int points) : peer(archtest::ArchFixtureConfig()), op(peer), use(op) {
        archtest::ActivateOnPeer(arch, host, peer, points);
    }
    bool Wizard() {
        return archtest::CalibrateEmptyThenPlate(
            arch, [this](const std::string& line) { op.Control(line); });
    }
    double VirtualSeconds() const {
        return std::chrono::duration<double>(peer.sim.clock.now()).count();
    }

    trektest::TrekmodPeer peer;
    FixtureOperator op;
    velloran::op::ScopedOperator use;
    TestArchHost host;
    CArch arch;
};

void BM_ArchCalibrationWizard(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    double paused = 0.0;
    for (auto _ : state) {
        const double before = b.VirtualSeconds();
        if (!b.Wizard())
            state.SkipWithError("the calibration failed");
        paused += b.VirtualSeconds() - before;
    }
    state.counters["pauses_s"] =
        benchmark::Counter(paused / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ArchCalibrationWizard)->Arg(201)->Arg(1601)->Unit(benchmark::kMillisecond);

void BM_ArchCalibrationAfterFinish(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    if (!b.Wizard()) {
        state.SkipWithError("the calibration failed");
        return;
    }
    const auto tePlate = b.arch.m_tePlate, teEmpty = b.arch.m_teEmpty;
    const auto tmPlate = b.arch.m_tmPlate, tmEmpty = b.arch.m_tmEmpty;
    double paused = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        b.arch.m_tePlate = tePlate, b.arch.m_teEmpty = teEmpty;
        b.arch.m_tmPlate = tmPlate, b.arch.m_tmEmpty = tmEmpty;
        state.ResumeTiming();
        const double before = b.VirtualSeconds();
        if (!b.arch.ComputeCalibration())
            state.SkipWithError("the computation failed");
        paused += b.VirtualSeconds() - before;
    }
    state.counters["pauses_s"] =
        benchmark::Counter(paused / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ArchCalibrationAfterFinish)->Arg(201)->Arg(1601)->Unit(benchmark::kMillisecond);

} // namespace
