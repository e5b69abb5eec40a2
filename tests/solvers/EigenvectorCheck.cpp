#include "tests/solvers/EigenvectorCheck.h"

#include "solvers/LossTangent.h"
#include "solvers/ModerunInput.h"
#include "solvers/ModerunSolve.h"
#include "solvers/PermittivityRoot.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SmallestEigenvector.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using cd = std::complex<double>;

ModerunInput exampleInput(int N) {
    const char* source = std::getenv("VELLORAN_SOURCE_DIR");
    ModerunInput in = readModerunInput(
        (std::filesystem::path(source ? source : ".") / "resources/solvers/ModerunInput.dat")
            .string());
    in.N = N;
    return in;
}

double tanDeltaOf(const SplitCylinderModel& m, const ModerunInput& in, const Eigen::VectorXcd& v) {
    const std::vector<cd> A(v.data(), v.data() + m.N), B(v.data() + m.N, v.data() + m.N + m.NS);
    const LossSums s = lossSums(m, m.eps, in.sigma, A, B);
    return ((s.Ws + s.Wc) * s.omega / in.Q - s.Pend - s.Pside - s.Pflange) / s.D;
}

} // namespace

AmplitudeAgreement compareAtExampleRoot(int N) {
    const ModerunInput in = exampleInput(N);
    SplitCylinderModel m = moderunModel(in);
    const double first = CALCEPS(m, in.epsGuess);
    m.NS = CALCOPTIMALNS(m);
    CALCEPS(m, first);
    const Eigen::MatrixXcd M = resonanceMatrix(m);

    AmplitudeAgreement r;
    r.NS = m.NS;
    const Eigen::VectorXcd expected = decompositionEigenvector(M);
    const std::optional<Eigen::VectorXcd> got = inverseIterationEigenvector(M);
    r.iterationSettled = got.has_value();
    if (!got)
        return r;
    const cd overlap = expected.dot(*got);
    r.vectorDifference = (*got - (overlap / std::abs(overlap)) * expected).norm();
    const double want = tanDeltaOf(m, in, expected);
    r.tanDeltaDifference = std::fabs(tanDeltaOf(m, in, *got) - want) / std::fabs(want);
    // What CALCTANS itself takes.
    std::vector<cd> A, B;
    CALCCOEFFICIENTS(m, A, B);
    Eigen::VectorXcd chosen(m.N + m.NS);
    for (int i = 0; i < m.N; ++i)
        chosen(i) = A[static_cast<std::size_t>(i)];
    for (int j = 0; j < m.NS; ++j)
        chosen(m.N + j) = B[static_cast<std::size_t>(j)];
    if (chosen != *got)
        r.vectorDifference = HUGE_VAL;
    return r;
}
