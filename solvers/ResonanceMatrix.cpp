#include "solvers/ResonanceMatrix.h"

#include "solvers/BesselZeros.h"
#include "solvers/ComplexDeterminant.h"
#include "solvers/CoshScaled.h"
#include "solvers/InPlaceLU.h"
#include "solvers/SchurDeterminant.h"
#include "solvers/SolverError.h"

#include <Eigen/LU>
#include <cmath>
#include <locale>
#include <optional>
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

namespace {

// The factors of the coefficients that depend on the geometry alone: Bessel values at radius
// a of both regions' terms and of the sample terms at b, and the coupling weight of each pair
// of terms. A root search builds many matrices of one geometry.
struct GeometryFactors {
    int N = -1, NS = -1;
    double a = 0.0, b = 0.0;
    std::vector<double> j0a, j0b, j1ab;
    std::vector<double> weight; // [i * NS + j]: c(i, j) J0(a hA_i) J1(a hB_j)
};

const GeometryFactors& geometryFactors(const SplitCylinderModel& m, const PropagationConstants& p) {
    thread_local GeometryFactors g;
    if (g.N == m.N && g.NS == m.NS && g.a == m.a && g.b == m.b)
        return g;
    const int N = m.N, NS = m.NS;
    g.N = -1; // a throwing allocation leaves no half-made factors behind
    g.j0a.resize(N);
    g.j0b.resize(NS);
    g.j1ab.resize(NS);
    g.weight.resize(static_cast<std::size_t>(N) * NS);
    for (int i = 0; i < N; ++i)
        g.j0a[i] = besselJ0(m.a * p.hA[i]);
    for (int j = 0; j < NS; ++j) {
        g.j0b[j] = besselJ0(m.b * p.hB[j]);
        g.j1ab[j] = besselJ1(m.a * p.hB[j]);
    }
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < NS; ++j) {
            const double c = m.a * p.hA[i] / (p.hB[j] * p.hB[j] - p.hA[i] * p.hA[i]);
            const double pij = g.j0a[i] * g.j1ab[j];
            g.weight[static_cast<std::size_t>(i) * NS + j] = c * pij;
        }
    }
    g.N = N;
    g.NS = NS;
    g.a = m.a;
    g.b = m.b;
    return g;
}

// Hands every coupling coefficient to the sink: x1(j, i), x2(j), x3(i) and x4(i, j), the
// entries of X1..X4 (the diagonal ones of X2 and X3 alone).
template <class Sink> void couplingEntries(const SplitCylinderModel& m, Sink&& sink) {
    const int N = m.N, NS = m.NS;
    const PropagationConstants p = propagationConstants(m, m.eps, N, NS);
    const cd betaAN = p.betaA[N - 1];
    const cd betaBNS = p.betaB[NS - 1];
    const GeometryFactors& g = geometryFactors(m, p);
    const std::vector<double>& j0a = g.j0a;
    const std::vector<double>& j0b = g.j0b;

    // The sines and cosines carry their column's scale factor 1/cosh(Im(beta) length).
    std::vector<cd> sinA(N), cosA(N), sinB(NS), cosB(NS);
    for (int i = 0; i < N; ++i) {
        sinA[i] = sinOverCosh(p.betaA[i], m.L, m.L);
        cosA[i] = cosOverCosh(p.betaA[i], m.L, m.L);
    }
    for (int j = 0; j < NS; ++j) {
        sinB[j] = sinOverCosh(p.betaB[j], m.d / 2.0, m.d / 2.0);
        cosB[j] = cosOverCosh(p.betaB[j], m.d / 2.0, m.d / 2.0);
    }

    for (int i = 0; i < N; ++i) {
        const double* weight = g.weight.data() + static_cast<std::size_t>(i) * NS;
        for (int j = 0; j < NS; ++j) {
            sink.x4(i, j, weight[j] * p.betaB[j] * sinB[j] * betaBNS);
            sink.x1(j, i, weight[j] * sinA[i] * betaAN);
        }
    }
    for (int i = 0; i < N; ++i)
        sink.x3(i, (m.a * m.a / 2.0) * j0a[i] * j0a[i] * p.betaA[i] * cosA[i] * betaAN);
    for (int j = 0; j < NS; ++j)
        sink.x2(j, (m.b * m.b / 2.0) * j0b[j] * j0b[j] * cosB[j] * betaBNS);
}

} // namespace

void CALCMATRICES(const SplitCylinderModel& m, CouplingBlocks& x) {
    x.X1.setZero(m.NS, m.N);
    x.X4.setZero(m.N, m.NS);
    x.X3.setZero(m.N, m.N);
    x.X2.setZero(m.NS, m.NS);
    struct {
        CouplingBlocks& x;
        void x1(int j, int i, cd v) { x.X1(j, i) = v; }
        void x2(int j, cd v) { x.X2(j, j) = v; }
        void x3(int i, cd v) { x.X3(i, i) = v; }
        void x4(int i, int j, cd v) { x.X4(i, j) = v; }
    } sink{x};
    couplingEntries(m, sink);
}

void fillResonanceMatrix(const SplitCylinderModel& m, Eigen::MatrixXcd& M) {
    const int N = m.N, NS = m.NS;
    M.resize(N + NS, N + NS);
    // The negated blocks hold -0 off their diagonal, as the negation of a zero block gives.
    M.topRightCorner(NS, NS).setConstant(cd(-0.0, -0.0));
    M.bottomLeftCorner(N, N).setZero();
    struct {
        Eigen::MatrixXcd& M;
        int N, NS;
        void x1(int j, int i, cd v) { M(j, i) = v; }
        void x2(int j, cd v) { M(j, N + j) = -v; }
        void x3(int i, cd v) { M(NS + i, i) = v; }
        void x4(int i, int j, cd v) { M(NS + i, N + j) = -v; }
    } sink{M, N, NS};
    couplingEntries(m, sink);
}

Eigen::MatrixXcd resonanceMatrix(const SplitCylinderModel& m) {
    Eigen::MatrixXcd M;
    fillResonanceMatrix(m, M);
    return M;
}

const Eigen::PartialPivLU<Eigen::MatrixXcd>& resonanceFactorisation(const SplitCylinderModel& m) {
    // The root searches factorise many matrices of one order, and the loss tangent asks again
    // for the one the search evaluated last: the storage and the last state are kept.
    thread_local InPlaceLU lu;
    thread_local std::optional<SplitCylinderModel> factorised;
    if (factorised && *factorised == m)
        return lu;
    factorised.reset();
    fillResonanceMatrix(m, lu.storage());
    lu.factorise();
    factorised = m;
    return lu;
}

namespace {

ComplexDeterminant determinant(const SplitCylinderModel& model) {
    // The blocks alone, for the Schur complement of the diagonal one; the storage is kept.
    thread_local Eigen::MatrixXcd X1, X4;
    thread_local Eigen::VectorXcd d, c;
    X1.resize(model.NS, model.N);
    X4.resize(model.N, model.NS);
    d.resize(model.NS);
    c.resize(model.N);
    struct {
        void x1(int j, int i, cd v) { (*X1)(j, i) = v; }
        void x2(int j, cd v) { (*d)(j) = v; }
        void x3(int i, cd v) { (*c)(i) = v; }
        void x4(int i, int j, cd v) { (*X4)(i, j) = v; }
        Eigen::MatrixXcd* X1;
        Eigen::VectorXcd* d;
        Eigen::VectorXcd* c;
        Eigen::MatrixXcd* X4;
    } sink{&X1, &d, &c, &X4};
    couplingEntries(model, sink);
    if (const std::optional<ComplexDeterminant> det = schurDeterminant(X1, d, c, X4))
        return *det;
    return luDeterminant(resonanceFactorisation(model));
}

ScaledValue partImagFirst(const SplitCylinderModel& model) {
    const ComplexDeterminant det = determinant(model);
    const double part = det.mantissa.imag() == 0.0 ? det.mantissa.real() : det.mantissa.imag();
    return {part, det.exponent};
}

} // namespace

double determinantPartImagFirst(const SplitCylinderModel& model) {
    const ScaledValue v = partImagFirst(model);
    return v.part * std::pow(10.0, v.exponent);
}

double determinantPartRealFirst(const SplitCylinderModel& model) {
    const ComplexDeterminant det = determinant(model);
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
