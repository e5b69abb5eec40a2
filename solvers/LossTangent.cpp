#include "solvers/LossTangent.h"

#include "solvers/BesselZeros.h"
#include "solvers/ResonanceMatrix.h"
#include "solvers/SolverError.h"

#include <Eigen/Eigenvalues>
#include <cmath>

using namespace splitcylinder;
using cd = std::complex<double>;

void CALCCOEFFICIENTS(const SplitCylinderModel& model, std::vector<cd>& A, std::vector<cd>& B) {
    const Eigen::MatrixXcd M = resonanceMatrix(model);
    const Eigen::ComplexEigenSolver<Eigen::MatrixXcd> solver(M, true);
    if (solver.info() != Eigen::Success)
        throw SolverError("the eigenvalue iteration of the resonance matrix did not converge");
    const auto& values = solver.eigenvalues();
    Eigen::Index best = 0;
    for (Eigen::Index k = 1; k < values.size(); ++k)
        if (std::abs(values(k)) < std::abs(values(best)))
            best = k;
    const auto vector = solver.eigenvectors().col(best);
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

    std::vector<cd> P(N), R(NS), T(N), Z(NS);
    for (int i = 0; i < N; ++i) {
        const double c = std::cosh(p.betaA[i].imag() * m.L);
        P[i] = A[i] * std::conj(A[i]) * betaAN * std::conj(betaAN) / (c * c);
        const cd beta = p.betaA[i];
        const cd ends = std::sin(beta * m.d) / beta - std::sin(2.0 * beta * m.L) / beta;
        T[i] = beta == std::conj(beta) ? (2.0 * m.L - m.d) + ends : (m.d - 2.0 * m.L) - ends;
    }
    for (int j = 0; j < NS; ++j) {
        const double c = std::cosh(p.betaB[j].imag() * m.d / 2.0);
        R[j] = B[j] * std::conj(B[j]) * betaBNS * std::conj(betaBNS) / (c * c);
        Z[j] = m.d + std::sin(p.betaB[j] * m.d) / p.betaB[j];
    }

    const double Rs = std::sqrt(w * kMu0 / 2.0 / sigma);
    const double w2mu2 = w * w * mu0Squared;
    LossSums s;
    s.omega = w;
    for (int j = 0; j < NS; ++j) {
        const double j0 = besselJ0(m.b * p.hB[j]);
        s.Ws += (R[j] * (m.b * m.b * eps * piEps0 / 4.0) * (j0 * j0) * Z[j]).real();
    }
    for (int i = 0; i < N; ++i) {
        const double j0 = besselJ0(m.a * p.hA[i]);
        s.Wc += (P[i] * (m.a * m.a * m.epsAir * piEps0 / 4.0) * (j0 * j0) * T[i]).real();
    }
    for (int i = 0; i < N; ++i) {
        const double j0 = besselJ0(m.a * p.hA[i]);
        const cd beta = p.betaA[i];
        const cd cosine = std::cos(beta * m.d / 2.0);
        s.Pend += (P[i] * (m.a * m.a * Rs * kPi * beta * std::conj(beta) / w2mu2) * (j0 * j0) *
                   (cosine * cosine))
                      .real();
    }
    for (int i = 0; i < N; ++i) {
        const double j0 = besselJ0(m.a * p.hA[i]);
        s.Pside +=
            (P[i] * (Rs * kPi * m.a * p.hA[i] * p.hA[i] / (2.0 * w2mu2)) * (j0 * j0) * T[i]).real();
    }
    for (int j = 0; j < NS; ++j) {
        const cd beta = p.betaB[j];
        const double x = m.a * p.hB[j];
        const double j0b = besselJ0(m.b * p.hB[j]);
        const double j0a = besselJ0(x), j1a = besselJ1(x);
        const double G =
            m.b * m.b * j0b * j0b - m.a * m.a * (j0a * j0a + j1a * j1a - (2.0 / x) * j0a * j1a);
        s.Pflange += (R[j] * (beta * std::conj(beta) * kPi * Rs / w2mu2) * G *
                      std::sin(beta * m.d / 2.0) * std::sin(std::conj(beta) * m.d / 2.0))
                         .real();
    }
    for (int j = 0; j < NS; ++j) {
        const double j0 = besselJ0(m.b * p.hB[j]);
        s.D += (R[j] * (m.b * m.b * w * kPi * kEps0 * eps / 4.0) * (j0 * j0) * Z[j]).real();
    }
    return s;
}

double CALCTANS(const SplitCylinderModel& model, double eps, double Q, double sigma) {
    std::vector<cd> A, B;
    CALCCOEFFICIENTS(model, A, B);
    const LossSums s = lossSums(model, eps, sigma, A, B);
    return ((s.Ws + s.Wc) * s.omega / Q - s.Pend - s.Pside - s.Pflange) / s.D;
}
