#include "solvers/ResonanceMatrix.h"

#include "solvers/BesselZeros.h"
#include "solvers/ComplexDeterminant.h"
#include "solvers/CoshScaled.h"
#include "solvers/SolverError.h"

#include <cmath>
#include <locale>
#include <sstream>

using namespace splitcylinder;
using cd = std::complex<double>;

std::complex<double> principalSqrt(double argument) {
    return std::sqrt(cd(argument, 0.0));
}

PropagationConstants propagationConstants(const SplitCylinderModel& model, double eps, int nA,
                                          int nB) {
    PropagationConstants p;
    p.omega = kTwoPi * model.f;
    const double w2 = p.omega * p.omega;
    p.k0 = std::sqrt(w2 * kMu0 * kEps0 * model.epsAir);
    p.ks = std::sqrt(w2 * kMu0 * kEps0 * eps);
    p.hA = CALCH(nA, model.a);
    p.hB = CALCH(nB, model.b);
    p.betaA.resize(p.hA.size());
    p.betaB.resize(p.hB.size());
    for (std::size_t i = 0; i < p.hA.size(); ++i)
        p.betaA[i] = principalSqrt(p.k0 * p.k0 - p.hA[i] * p.hA[i]);
    for (std::size_t j = 0; j < p.hB.size(); ++j)
        p.betaB[j] = principalSqrt(p.ks * p.ks - p.hB[j] * p.hB[j]);
    return p;
}

void CALCMATRICES(const SplitCylinderModel& m, CouplingBlocks& x) {
    const int N = m.N, NS = m.NS;
    const PropagationConstants p = propagationConstants(m, m.eps, N, NS);
    const cd betaAN = p.betaA[N - 1];
    const cd betaBNS = p.betaB[NS - 1];

    // Bessel values at radius a of both regions' terms, and of the sample terms at b. The
    // sines and cosines carry their column's scale factor 1/cosh(Im(beta) length).
    std::vector<double> j0a(N), j0b(NS), j1ab(NS);
    std::vector<cd> sinA(N), cosA(N), sinB(NS), cosB(NS);
    for (int i = 0; i < N; ++i) {
        sinA[i] = sinOverCosh(p.betaA[i], m.L, m.L);
        cosA[i] = cosOverCosh(p.betaA[i], m.L, m.L);
        j0a[i] = besselJ0(m.a * p.hA[i]);
    }
    for (int j = 0; j < NS; ++j) {
        sinB[j] = sinOverCosh(p.betaB[j], m.d / 2.0, m.d / 2.0);
        cosB[j] = cosOverCosh(p.betaB[j], m.d / 2.0, m.d / 2.0);
        j0b[j] = besselJ0(m.b * p.hB[j]);
        j1ab[j] = besselJ1(m.a * p.hB[j]);
    }

    x.X1.setZero(NS, N);
    x.X4.setZero(N, NS);
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < NS; ++j) {
            const double c = m.a * p.hA[i] / (p.hB[j] * p.hB[j] - p.hA[i] * p.hA[i]);
            const double pij = j0a[i] * j1ab[j];
            x.X4(i, j) = c * pij * p.betaB[j] * sinB[j] * betaBNS;
            x.X1(j, i) = c * pij * sinA[i] * betaAN;
        }
    }
    x.X3.setZero(N, N);
    for (int i = 0; i < N; ++i)
        x.X3(i, i) = (m.a * m.a / 2.0) * j0a[i] * j0a[i] * p.betaA[i] * cosA[i] * betaAN;
    x.X2.setZero(NS, NS);
    for (int j = 0; j < NS; ++j)
        x.X2(j, j) = (m.b * m.b / 2.0) * j0b[j] * j0b[j] * cosB[j] * betaBNS;
}

Eigen::MatrixXcd resonanceMatrix(const SplitCylinderModel& m) {
    CouplingBlocks x;
    CALCMATRICES(m, x);
    Eigen::MatrixXcd M(m.N + m.NS, m.N + m.NS);
    M.topLeftCorner(m.NS, m.N) = x.X1;
    M.topRightCorner(m.NS, m.NS) = -x.X2;
    M.bottomLeftCorner(m.N, m.N) = x.X3;
    M.bottomRightCorner(m.N, m.NS) = -x.X4;
    return M;
}

namespace {

ScaledValue partImagFirst(const SplitCylinderModel& model) {
    const ComplexDeterminant det = luDeterminant(resonanceMatrix(model));
    const double part = det.mantissa.imag() == 0.0 ? det.mantissa.real() : det.mantissa.imag();
    return {part, det.exponent};
}

} // namespace

double determinantPartImagFirst(const SplitCylinderModel& model) {
    const ScaledValue v = partImagFirst(model);
    return v.part * std::pow(10.0, v.exponent);
}

double determinantPartRealFirst(const SplitCylinderModel& model) {
    const ComplexDeterminant det = luDeterminant(resonanceMatrix(model));
    const double part = det.mantissa.real() == 0.0 ? det.mantissa.imag() : det.mantissa.real();
    return part * std::pow(10.0, det.exponent);
}

ScaledValue scaledFNDET(SplitCylinderModel& model, double x) {
    model.eps = x;
    // The sample's wave number is real only for a positive permittivity; a search that
    // wanders below zero has lost the root it was started near.
    if (!(x > 0.0)) {
        std::ostringstream message;
        message.imbue(std::locale::classic());
        message << "the permittivity search reached " << x
                << ", outside the model; try a starting permittivity nearer the result";
        throw SolverError(message.str());
    }
    return partImagFirst(model);
}

double FNDET(SplitCylinderModel& model, double x) {
    const ScaledValue v = scaledFNDET(model, x);
    return v.part * std::pow(10.0, v.exponent);
}
