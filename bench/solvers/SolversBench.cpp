// One Moderun solve (nominal values and the twelve perturbed solves of the
// uncertainties) up to the largest term count accepted, one Freqseek solve, and the two
// matrix steps a solve repeats: one evaluation of the resonance function (an LU
// factorisation) and one loss tangent (a complete eigen-decomposition).
#include "solvers/FreqseekInput.h"
#include "solvers/FreqseekProgram.h"
#include "solvers/LossTangent.h"
#include "solvers/ModerunSolve.h"
#include "solvers/ResonanceMatrix.h"

#include <benchmark/benchmark.h>
#include <sstream>

namespace {

// The values of the shipped example input, a 10 GHz resonator with a 0.5 mm laminate.
ModerunInput exampleInput(int N) {
    ModerunInput in;
    in.N = N;
    in.a = 0.0190;
    in.ua = 1e-5;
    in.L = 0.0205;
    in.uL = 1e-5;
    in.d = 0.000508;
    in.ud = 5e-6;
    in.sigma = 5.8e7;
    in.usigma = 5e6;
    in.f = 9.944305e9;
    in.uf = 1e5;
    in.Q = 2667.0;
    in.uQ = 50.0;
    in.epsGuess = 3.0;
    return in;
}

void BM_ModerunSolve(benchmark::State& state) {
    const ModerunInput in = exampleInput(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ostringstream console;
        benchmark::DoNotOptimize(solveModerun(in, console));
    }
}
BENCHMARK(BM_ModerunSolve)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(100)
    ->Arg(105)
    ->Arg(125)
    ->Arg(150)
    ->Arg(175)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

void BM_FreqseekSolve(benchmark::State& state) {
    FreqseekInput in;
    in.NF = static_cast<int>(state.range(0));
    in.a = 0.0190;
    in.L = 0.0205;
    in.d = 0.000508;
    in.eps = 3.45;
    for (auto _ : state)
        benchmark::DoNotOptimize(solveFreqseek(in));
}
BENCHMARK(BM_FreqseekSolve)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ResonanceFunction(benchmark::State& state) {
    SplitCylinderModel m = moderunModel(exampleInput(static_cast<int>(state.range(0))));
    m.NS = m.N + m.N / 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(FNDET(m, 3.45));
}
BENCHMARK(BM_ResonanceFunction)->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_LossTangent(benchmark::State& state) {
    const ModerunInput in = exampleInput(static_cast<int>(state.range(0)));
    SplitCylinderModel m = moderunModel(in);
    m.NS = m.N + m.N / 5;
    m.eps = 3.46;
    for (auto _ : state)
        benchmark::DoNotOptimize(CALCTANS(m, m.eps, in.Q, in.sigma));
}
BENCHMARK(BM_LossTangent)->Arg(10)->Arg(40)->Arg(105)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
