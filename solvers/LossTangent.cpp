#include "solvers/LossTangent.h"

#include "solvers/BesselZeros.h"
#include "solvers/CoshScaled.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SmallestEigenvector.h"

#include <cmath>
#include <optional>

using namespace splitcylinder;
using cd = std::complex<double>;

void CALCCOEFFICIENTS(const SplitCylinderModel& model, std::vector<cd>& A, std::vector<cd>& B) {
    // At a root just found, the factorisation is the search's last one.
    std::optional<Eigen::VectorXcd> iterated =
        inverseIterationEigenvector(resonanceFactorisation(model));
    const Eigen::VectorXcd vector =
        iterated ? *std::move(iterated) : decompositionEigenvector(resonanceMatrix(model));
    A.assign(vector.data(), vector.data() + model.N);
    B.assign(vector.data() + model.N, vector.data() + model.N + model.NS);
}

LossSums lossSums(const SplitCylinderModel& m, double eps, double sigma, const std::vector<cd>& A,
                  const std::vector<cd>& B) {
    constexpr double piEps0 = kPi * kEps0;
    constexpr double mu0Squared = kMu0 * kMu0;
    const int N = m.N, NS = m.NS;
    const PropagationConstants p = propagationConstants(m, eps, N, NS);
    const double w = p.omega;
    const cd betaAN = p.betaA[N - 1];
    const cd betaBNS = p.betaB[NS - 1];

    // Each squared amplitude carries its column's 1/cosh^2; the factors it multiplies
    // grow like cosh^2 for evanescent terms, so every product is formed from ratios that
    // stay finite: P[i] T[i] = Pw[i] Ts[i], with Pw the amplitude without its scale
    // factor and Ts the axial integral with it (likewise R, Z and the end and flange terms).
    std::vector<cd> Pw(N), Ts(N), cosEnd(N), Rw(NS), Zs(NS), sinFlange(NS), sinFlangeConj(NS);
    for (int i = 0; i < N; ++i) {
        const cd beta = p.betaA[i];
        const double scale = 1.0 / std::cosh(beta.imag() * m.L);
        Pw[i] = A[i] * std::conj(A[i]) * betaAN * std::conj(betaAN);
        // sin(2 beta t) / cosh^2 = 2 (sin(beta t) / cosh) (cos(beta t) / cosh)
        const cd sinD = 2.0 * sinOverCosh(beta, m.d / 2.0, m.L) * cosOverCosh(beta, m.d / 2.0, m.L);
        const cd sin2L = 2.0 * sinOverCosh(beta, m.L, m.L) * cosOverCosh(beta, m.L, m.L);
        const cd ends = sinD / beta - sin2L / beta;
        const double length = (2.0 * m.L - m.d) * scale * scale;
        Ts[i] = beta == std::conj(beta) ? length + ends : -length - ends;
        cosEnd[i] = cosOverCosh(beta, m.d / 2.0, m.L);
    }
    for (int j = 0; j < NS; ++j) {
        const cd beta = p.betaB[j];
        const double h = m.d / 2.0;
        const double scale = 1.0 / std::cosh(beta.imag() * h);
        Rw[j] = B[j] * std::conj(B[j]) * betaBNS * std::conj(betaBNS);
        Zs[j] =
            m.d * scale * scale + 2.0 * sinOverCosh(beta, h, h) * cosOverCosh(beta, h, h) / beta;
        sinFlange[j] = sinOverCosh(beta, h, h);
        sinFlangeConj[j] = sinOverCosh(std::conj(beta), h, h);
    }

    const double Rs = std::sqrt(w * kMu0 / 2.0 / sigma);
    const double w2mu2 = w * w * mu0Squared;
    LossSums s;
    s.omega = w;
    for (int j = 0; j < NS; ++j) {
        const double j0 = besselJ0(m.b * p.hB[j]);
        s.Ws += (Rw[j] * (m.b * m.b * eps * piEps0 / 4.0) * (j0 * j0) * Zs[j]).real();
    }
    for (int i = 0; i < N; ++i) {
        const double j0 = besselJ0(m.a * p.hA[i]);
        s.Wc += (Pw[i] * (m.a * m.a * m.epsAir * piEps0 / 4.0) * (j0 * j0) * Ts[i]).real();
    }
    for (int i = 0; i < N; ++i) {
        const double j0 = besselJ0(m.a * p.hA[i]);
        const cd beta = p.betaA[i];
        s.Pend += (Pw[i] * (m.a * m.a * Rs * kPi * beta * std::conj(beta) / w2mu2) * (j0 * j0) *
                   (cosEnd[i] * cosEnd[i]))
                      .real();
    }
    for (int i = 0; i < N; ++i) {
        const double j0 = besselJ0(m.a * p.hA[i]);
        s.Pside +=
            (Pw[i] * (Rs * kPi * m.a * p.hA[i] * p.hA[i] / (2.0 * w2mu2)) * (j0 * j0) * Ts[i])
                .real();
    }
    for (int j = 0; j < NS; ++j) {
        const cd beta = p.betaB[j];
        const double x = m.a * p.hB[j];
        const double j0b = besselJ0(m.b * p.hB[j]);
        const double j0a = besselJ0(x), j1a = besselJ1(x);
        const double G =
            m.b * m.b * j0b * j0b - m.a * m.a * (j0a * j0a + j1a * j1a - (2.0 / x) * j0a * j1a);
        s.Pflange += (Rw[j] * (beta * std::conj(beta) * kPi * Rs / w2mu2) * G * sinFlange[j] *
                      sinFlangeConj[j])
                         .real();
    }
    for (int j = 0; j < NS; ++j) {
        const double j0 = besselJ0(m.b * p.hB[j]);
        s.D += (Rw[j] * (m.b * m.b * w * kPi * kEps0 * eps / 4.0) * (j0 * j0) * Zs[j]).real();
    }
    return s;
}

double CALCTANS(const SplitCylinderModel& model, double eps, double Q, double sigma) {
    std::vector<cd> A, B;
    CALCCOEFFICIENTS(model, A, B);
    const LossSums s = lossSums(model, eps, sigma, A, B);
    return ((s.Ws + s.Wc) * s.omega / Q - s.Pend - s.Pside - s.Pflange) / s.D;
}
