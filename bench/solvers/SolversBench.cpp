// One Moderun solve (nominal values and the perturbed solves of the uncertainties) up to the
// largest term count accepted, one Freqseek solve, and the matrix steps a solve repeats: one
// evaluation of the resonance function (the Schur complement of the diagonal block
// factorised) beside the factorisation of the whole matrix, one loss tangent, and the term
// amplitudes of one loss tangent by inverse iteration beside the complete eigen-decomposition
// that gives the same vector.
#include "solvers/ComplexDeterminant.h"
#include "solvers/FreqseekInput.h"
#include "solvers/FreqseekProgram.h"
#include "solvers/LossTangent.h"
#include "solvers/ModerunSolve.h"
#include "solvers/PermittivityRoot.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SmallestEigenvector.h"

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
BENCHMARK(BM_ModerunSolve)->Arg(10)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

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

// Two permittivities in turn, as a search asks: the factorisation kept for the last state
// serves neither.
void BM_ResonanceFunction(benchmark::State& state) {
    SplitCylinderModel m = moderunModel(exampleInput(static_cast<int>(state.range(0))));
    m.NS = m.N + m.N / 5;
    bool second = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FNDET(m, second ? 3.46 : 3.45));
        second = !second;
    }
}
BENCHMARK(BM_ResonanceFunction)
    ->Arg(10)
    ->Arg(40)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);

// The peer of the resonance function's determinant: the whole matrix factorised in its kept
// storage, where the function factorises the Schur complement of its diagonal block.
void BM_ResonanceDeterminantOfTheWholeMatrix(benchmark::State& state) {
    SplitCylinderModel m = moderunModel(exampleInput(static_cast<int>(state.range(0))));
    m.NS = m.N + m.N / 5;
    bool second = false;
    for (auto _ : state) {
        m.eps = second ? 3.46 : 3.45;
        benchmark::DoNotOptimize(luDeterminant(resonanceFactorisation(m)));
        second = !second;
    }
}
BENCHMARK(BM_ResonanceDeterminantOfTheWholeMatrix)
    ->Arg(10)
    ->Arg(40)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);

void BM_LossTangent(benchmark::State& state) {
    const ModerunInput in = exampleInput(static_cast<int>(state.range(0)));
    SplitCylinderModel m = moderunModel(in);
    m.NS = m.N + m.N / 5;
    m.eps = 3.46;
    for (auto _ : state)
        benchmark::DoNotOptimize(CALCTANS(m, m.eps, in.Q, in.sigma));
}
BENCHMARK(BM_LossTangent)->Arg(10)->Arg(40)->Arg(105)->Arg(200)->Unit(benchmark::kMillisecond);

// The resonance matrix of the example at its root with the sample-region terms chosen there,
// as the loss tangent sees it.
Eigen::MatrixXcd rootMatrix(int N) {
    SplitCylinderModel m = moderunModel(exampleInput(N));
    const double first = CALCEPS(m, m.eps);
    m.NS = CALCOPTIMALNS(m);
    CALCEPS(m, first);
    return resonanceMatrix(m);
}

void BM_AmplitudesByInverseIteration(benchmark::State& state) {
    const Eigen::MatrixXcd M = rootMatrix(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(smallestEigenvector(M));
}
BENCHMARK(BM_AmplitudesByInverseIteration)
    ->Arg(10)
    ->Arg(40)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

// The peer: every eigenvalue and eigenvector, then the smallest.
void BM_AmplitudesByDecomposition(benchmark::State& state) {
    const Eigen::MatrixXcd M = rootMatrix(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decompositionEigenvector(M));
}
BENCHMARK(BM_AmplitudesByDecomposition)
    ->Arg(10)
    ->Arg(40)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

} // namespace
