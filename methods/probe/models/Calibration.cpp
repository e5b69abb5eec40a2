/*
 * Calculates the error terms of a one-port calibration for each sweep point and adjusts them later
 * from a single re-measured standard. ComputeErrorTerms gets the known reflections from
 * StandardReflection, ComputeModuleErrorTerms from the stored module states; both pass one point
 * at a time to SolveErrorTerms. ApplyRefreshStandard instead scales two finished arrays in place.
 * No state is kept between calls, and array lengths are checked before a loop starts.
 */
#include "methods/probe/models/Calibration.h"

#include "methods/probe/models/ComplexMatrix.h"
#include "methods/probe/models/ForwardModel.h"

#include <stdexcept>
#include <string>

namespace velloran::probe {

namespace {

// Also used as the factor -1 in SolveErrorTerms.
constexpr CComplex kShort(-1.0, 0.0);
constexpr CComplex kLoad(0.0, 0.0);
constexpr CComplex kAir(1.0, 0.0);

// Longer arrays are accepted, and their surplus points are not used.
void RequirePoints(const CData& data, int points, const char* what) {
    if (data.GetSize() < points)
        throw std::out_of_range(std::string(what) + " holds " + std::to_string(data.GetSize()) +
                                " points, the sweep " + std::to_string(points));
}

} // namespace

// The order of the standards depends on the type, and the measurements m1 .. m3 have to come in
// the same order: for type 1, k = 2 is the short, -1. The water temperature matters only for that
// type's third standard.
CComplex StandardReflection(const ProbeModel& model, const StandardSet& standards, int k,
                            double frequency) {
    switch (standards.calType) {
    case kLoadAirShort:
        if (k == 1)
            return kLoad;
        if (k == 2)
            return ModelReflection(model, frequency, kAir);
        return k == 3 ? kShort : kLoad;
    case kAirShortWater:
        if (k == 1)
            return ModelReflection(model, frequency, kAir);
        if (k == 2)
            return kShort;
        if (k == 3)
            return ModelReflection(model, frequency,
                                   WaterPermittivity(frequency, standards.waterCelsius));
        return kLoad;
    case kUserDefined:
        // Has to come before the array access, which uses k - 1 as its index.
        if (k < 1 || k > 3)
            return kLoad;
        return ModelReflection(
            model, frequency,
            UserStdPermittivity(standards.user[static_cast<std::size_t>(k - 1)], frequency));
    default:
        return kLoad;
    }
}

// Solves for x0 = Er - Ed Es, x1 = Ed and x2 = -Es. With Ed 0.1, Es 0.2 and Er 0.9, a short reads
// -0.65 and x is 0.88, 0.1, -0.2. The last line then turns x2 into Es 0.2 and gets Er as 0.88 +
// 0.02 = 0.9.
ErrorTerms SolveErrorTerms(CComplex g1, CComplex g2, CComplex g3, CComplex m1, CComplex m2,
                           CComplex m3) {
    const auto minusProduct = [](CComplex g, CComplex m) {
        return CComplex::Mul(CComplex::Mul(kShort, g), m);
    };
    const CComplex one(1.0, 0.0);
    // The rows stand in the order 3, 2, 1, and b has to follow the same order.
    const CComplex a[9] = {g3, one, minusProduct(g3, m3), g2, one, minusProduct(g2, m2),
                           g1, one, minusProduct(g1, m1)};
    const CComplex b[3] = {m3, m2, m1};
    // A singular system leaves the inverse zero, and so every term.
    CComplex inverse[9] = {};
    MatrixInverse(a, inverse, 3);
    CComplex x[3] = {};
    MatrixMultiply(inverse, 3, 3, b, 3, 1, x);
    return {x[1], CComplex::Mul(kShort, x[2]), CComplex::Sub(x[0], CComplex::Mul(x[1], x[2]))};
}

ErrorTermArrays ComputeErrorTerms(const ProbeModel& model, const StandardSet& standards,
                                  const CFreqList& frequencies, const CData& m1, const CData& m2,
                                  const CData& m3) {
    const int n = frequencies.GetSize();
    RequirePoints(m1, n, "standard 1");
    RequirePoints(m2, n, "standard 2");
    RequirePoints(m3, n, "standard 3");
    ErrorTermArrays terms;
    terms.ed.SetSize(n);
    terms.es.SetSize(n);
    terms.er.SetSize(n);
    for (int i = 0; i < n; ++i) {
        const double f = frequencies[i];
        // The known reflections are worked out anew at each point, because those of air, water and
        // user standards depend on the frequency.
        const ErrorTerms t = SolveErrorTerms(
            StandardReflection(model, standards, 1, f), StandardReflection(model, standards, 2, f),
            StandardReflection(model, standards, 3, f), m1[i], m2[i], m3[i]);
        terms.ed[i] = t.ed;
        terms.es[i] = t.es;
        terms.er[i] = t.er;
    }
    return terms;
}

// The pairing is fixed: m1 belongs to the open, m2 to the short, m3 to the load. The frequencies
// only give the number of points.
ErrorTermArrays ComputeModuleErrorTerms(const CFreqList& frequencies, const CData& moduleOpen,
                                        const CData& moduleShort, const CData& moduleLoad,
                                        const CData& m1, const CData& m2, const CData& m3) {
    const int n = frequencies.GetSize();
    RequirePoints(moduleOpen, n, "module open");
    RequirePoints(moduleShort, n, "module short");
    RequirePoints(moduleLoad, n, "module load");
    RequirePoints(m1, n, "standard 1");
    RequirePoints(m2, n, "standard 2");
    RequirePoints(m3, n, "standard 3");
    ErrorTermArrays terms;
    terms.ed.SetSize(n);
    terms.es.SetSize(n);
    terms.er.SetSize(n);
    for (int i = 0; i < n; ++i) {
        const ErrorTerms t =
            SolveErrorTerms(moduleOpen[i], moduleShort[i], moduleLoad[i], m1[i], m2[i], m3[i]);
        terms.ed[i] = t.ed;
        terms.es[i] = t.es;
        terms.er[i] = t.er;
    }
    return terms;
}

bool RefreshReflection(const ProbeModel& model, int refreshStd, double frequency,
                       double waterCelsius, CComplex& known) {
    switch (refreshStd) {
    case kRefreshAir:
        known = ModelReflection(model, frequency, kAir);
        return true;
    case kRefreshShort:
        known = kShort;
        return true;
    case kRefreshWater:
        known = ModelReflection(model, frequency, WaterPermittivity(frequency, waterCelsius));
        return true;
    default:
        // known is left untouched here, so the caller has to look at the result first.
        return false;
    }
}

bool ApplyRefreshStandard(const ProbeModel& model, int refreshStd, double waterCelsius,
                          const CFreqList& frequencies, const CData& refreshMeasured, CData& es,
                          CData& er) {
    // Tested up front because the loop does not look at RefreshReflection's result.
    if (refreshStd != kRefreshAir && refreshStd != kRefreshShort && refreshStd != kRefreshWater)
        return false;
    const int n = refreshMeasured.GetSize();
    if (frequencies.GetSize() < n)
        throw std::out_of_range("the sweep holds fewer points than the refresh standard");
    // All lengths are checked before the loop, since a throw halfway would leave es and er partly
    // scaled.
    RequirePoints(es, n, "source match");
    RequirePoints(er, n, "reflection tracking");
    CComplex known;
    for (int u = 0; u < n; ++u) {
        RefreshReflection(model, refreshStd, frequencies[u], waterCelsius, known);
        // A short read as -0.98 gives q = 0.98, so an Er of 0.9 becomes 0.882 and an Es of 0.2
        // becomes 0.196. The factors build up: a second call scales the already scaled terms
        // again.
        const CComplex q = CComplex::Div(refreshMeasured[u], known);
        es[u] = CComplex::Mul(es[u], q);
        er[u] = CComplex::Mul(er[u], q);
    }
    return true;
}

} // namespace velloran::probe
