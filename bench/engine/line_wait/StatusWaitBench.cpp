// How long the channel's status window goes unserved while the channel waits on an analyzer
// that answers late. The instrument's waits ask their observer every slice (100 ms); a timer
// of the window's own ticks every 10 ms; the longest gap between its ticks during a wait of
// the benchmark's length is how long the window stood frozen and a Cancel went unheard. Real
// Qt event loop (offscreen), the Qt operator; the waits sleep in real time, as a socket's do.
// Counters: longest_unserved_ms (the frozen time), ticks_served (of the last wait).
// The host first: it has a member named as one of Qt's keywords.
#include "tests/engine/TestLineHost.h"

#include "engine/line/Line.h"
#include "engine/line/LineWaitCancel.h"
#include "platform/ui/QtOperator.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

QApplication& App() {
    static int argc = 1;
    static char name[] = "status-wait-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void StatusWindowDuringAWait(benchmark::State& state) {
    App();
    velloran::ui::QtOperator qt;
    velloran::op::ScopedOperator use(qt);
    TestLineHost host;
    CLine line;
    line.SetHost(&host);
    line.SetChannelNumber(1);
    line.ShowStatus("Measuring S11.", "Measure");
    IInstrumentWaitObserver& observer = LineStatusWaitObserver();
    const milliseconds wait(state.range(0));
    constexpr milliseconds kSlice(100);

    Clock::time_point lastTick;
    milliseconds longest{0};
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration_cast<milliseconds>(now - lastTick));
        lastTick = now;
        ++ticks;
    });
    ticker.start(10);
    double worst = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        lastTick = Clock::now();
        longest = milliseconds(0);
        ticks = 0;
        for (milliseconds waited(0); waited < wait;) {
            std::this_thread::sleep_for(kSlice);
            waited += kSlice;
            observer.WaitCancelled(static_cast<int>(waited.count()));
        }
        // The wait ends; the main loop serves the window again.
        longest = std::max(longest, std::chrono::duration_cast<milliseconds>(Clock::now() -
                                                                             lastTick));
        worst = std::max(worst, static_cast<double>(longest.count()));
    }
    state.counters["longest_unserved_ms"] = worst;
    state.counters["ticks_served"] = ticks;
    line.CloseStatusDialog();
    line.instrument = nullptr;
}

} // namespace

BENCHMARK(StatusWindowDuringAWait)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
