#include "methods/arch/channel/Reflectivity.h"

#include <algorithm>
#include <cmath>

namespace velloran::arch {
namespace {

bool IsZero(CComplex z) {
    return z.re == 0.0 && z.im == 0.0;
}

} // namespace

// A point whose references coincide carries no normalisation: it is marked as no
// reflection rather than left as the unnormalised trace, which would read as a plausible dB.
CComplex TeReflection(CComplex s, CComplex empty, CComplex plate) {
    const CComplex d = CComplex::Sub(empty, plate);
    if (IsZero(d))
        return {0.0, 0.0};
    return CComplex::Div(CComplex::Sub(s, empty), d);
}

CComplex TmReflection(CComplex s, CComplex plate) {
    const CComplex d = CComplex::Sub(CComplex(0.0, 0.0), plate);
    if (IsZero(d))
        return {0.0, 0.0};
    return CComplex::Div(s, d);
}

double ReflectivityDb(CComplex r) {
    const double m = CComplex::Abs(r);
    return m == 0.0 ? kNoReflectionDb : 20.0 * std::log10(m);
}

double PresentedReflectivityDb(CComplex r) {
    const double db = ReflectivityDb(r);
    return db > kAbovePlateToleranceDb ? kAbovePlateDb : db;
}

} // namespace velloran::arch

namespace velloran::arch {

std::vector<bool> GateDistortedPoints(const CData& r, const CFreqList& frequencies,
                                      double gateSpanNs) {
    const int n = std::min(r.GetSize(), frequencies.GetSize());
    std::vector<bool> marked(static_cast<std::size_t>(std::max(n, 0)), false);
    if (n < 2 || !(gateSpanNs > 0.0))
        return marked;
    const double lo = std::min(frequencies[0], frequencies[n - 1]);
    const double hi = std::max(frequencies[0], frequencies[n - 1]);
    const double span = gateSpanNs * 1e-9;
    const double edge = kEdgeWidthTimesSpan / span; // Hz
    const double kernel = 1.0 / span;               // Hz, the kernel's half width
    std::vector<double> size(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        size[static_cast<std::size_t>(i)] = CComplex::Abs(r[i]);
    for (int i = 0; i < n; ++i) {
        const double f = frequencies[i];
        bool distorted = f - lo < edge || hi - f < edge;
        if (!distorted) {
            double around = 0.0;
            for (int j = 0; j < n; ++j)
                if (std::abs(frequencies[j] - f) <= kernel)
                    around = std::max(around, size[static_cast<std::size_t>(j)]);
            distorted = size[static_cast<std::size_t>(i)] < kDipBelowNeighbourhood * around;
        }
        marked[static_cast<std::size_t>(i)] = distorted;
    }
    return marked;
}

} // namespace velloran::arch
