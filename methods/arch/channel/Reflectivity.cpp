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
