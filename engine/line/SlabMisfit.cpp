#include "engine/line/SlabMisfit.h"

#include "engine/line/Line.h"

#include <cmath>

namespace velloran::engine {
namespace {
// The kernels' own literals.
constexpr double kKernelHalfPi = 1.570796326794895;
constexpr double kKernelTwoPi = 6.28318530718;
} // namespace

SlabMisfit::SlabMisfit(const CLine& line, double thickness, double fc, const double* f,
                       const CComplex* s11, const CComplex* s21, int count, const double* nodeFreqs,
                       int nodeCount, bool withReflection)
    : line_(line), s11_(s11), s21_(s21), count_(count), nodes_(nodeCount),
      withReflection_(withReflection), sinIncidence_(count), cosIncidence_(count), wave_(count),
      weights_(static_cast<std::size_t>(count) * nodeCount) {
    for (int i = 0; i < count; ++i) {
        const double r = std::sqrt(1.0 - std::pow(fc / f[i], 2.0));
        const double thetaI = kKernelHalfPi - std::asin(r);
        sinIncidence_[i] = CComplex::SinMod2Pi(thetaI);
        cosIncidence_[i] = CComplex::CosMod2Pi(thetaI);
        wave_[i] = kKernelTwoPi * f[i] * thickness / line.speedOfLight;
        for (int a = 0; a < nodeCount; ++a) {
            double w = 1.0;
            for (int b = 0; b < nodeCount; ++b) {
                if (b != a) {
                    w *= (f[i] - nodeFreqs[b]) / (nodeFreqs[a] - nodeFreqs[b]);
                }
            }
            weights_[static_cast<std::size_t>(i) * nodeCount + a] = w;
        }
    }
}

CComplex SlabMisfit::Interpolate(int i, const CComplex* nodes) const {
    const double* w = &weights_[static_cast<std::size_t>(i) * nodes_];
    CComplex sum(0.0, 0.0);
    for (int a = 0; a < nodes_; ++a) {
        sum = CComplex::Add(sum, nodes[a] * w[a]);
    }
    return sum;
}

void SlabMisfit::Slab(int i, CComplex eps, CComplex mu, CComplex& s11, CComplex& s21) const {
    const CComplex root = CComplex::Sqrt(CComplex::Mul(mu, eps));
    const CComplex thetaT = CComplex::Asin(CComplex::Div(CComplex(sinIncidence_[i], 0.0), root));
    const CComplex cosT = CComplex::Cos(thetaT.re, thetaT.im);
    const CComplex z = CComplex::Sqrt(CComplex::Div(mu, eps)) * cosIncidence_[i];
    const CComplex gamma = CComplex::Div(CComplex::Sub(z, cosT), CComplex::Add(z, cosT));
    const CComplex p = CComplex::Mul(root * wave_[i], cosT);
    const CComplex t = CComplex::Exp(CComplex::Mul(CComplex::Make(0.0, -1.0), p));
    s11 = line_.SlabS11(gamma, t);
    s21 = line_.SlabS21(gamma, t);
}

double SlabMisfit::operator()(const CComplex* epsNodes, const CComplex* muNodes) const {
    double transmission = 0.0;
    double reflection = 0.0;
    const CComplex one(1.0, 0.0);
    for (int i = 0; i < count_; ++i) {
        const CComplex eps = Interpolate(i, epsNodes);
        const CComplex mu = muNodes ? Interpolate(i, muNodes) : one;
        CComplex s11;
        CComplex s21;
        Slab(i, eps, mu, s11, s21);
        transmission += CComplex::Abs(CComplex::Sub(s21, s21_[i]));
        if (withReflection_) {
            reflection += CComplex::Abs(CComplex::Sub(s11, s11_[i]));
        }
    }
    return withReflection_ ? transmission + reflection : transmission;
}

} // namespace velloran::engine
