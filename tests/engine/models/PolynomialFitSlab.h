#pragma once
// A slab between two faces measured from its closed form, and the polynomial model's fit of it:
// the fit tests' measurement and call.

#include "engine/models/PolynomialFit.h"
#include "tests/engine/models/ModelFixture.h"
#include "tests/engine/models/SlabReference.h"

#include <functional>

namespace modeltest {

struct SlabMeasured {
    CFreqList f;
    CData s11;
    CData s21;
};

// eps(f) and mu(f) with positive losses, as the model reports them.
inline SlabMeasured MeasureSlab(double fStart, double fStop, int points, double fc, double d,
                                const std::function<cd(double)>& eps,
                                const std::function<cd(double)>& mu) {
    SlabMeasured m;
    m.f = LinearSweep(fStart, fStop, points);
    auto slab = [&](double f) {
        return slabref::Compute(f, fc, d, std::conj(eps(f)), std::conj(mu(f)));
    };
    m.s11 = Fill(m.f, [&](double f) { return slab(f).s11; });
    m.s21 = Fill(m.f, [&](double f) { return slab(f).s21; });
    return m;
}

// Model 7 with the permeability, model 8 without.
inline velloran::engine::PolynomialFit FitSlab(const SlabMeasured& m, double d, double fc,
                                               int points, bool withMu, int order,
                                               velloran::engine::FitObserver* observer = nullptr) {
    const velloran::engine::SlabGeometry geometry{d, fc, m.f, points};
    velloran::engine::PolynomialFitOptions options;
    options.fitPermeability = withMu;
    options.polynomialOrder = order;
    options.model = withMu ? 7 : 8;
    options.observer = observer;
    velloran::engine::InitialEstimate estimate;
    return velloran::engine::CalculatePolynomialModel(m.s11, m.s21, geometry, options, estimate,
                                                      {});
}

} // namespace modeltest
