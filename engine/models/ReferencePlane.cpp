#include "engine/models/ReferencePlane.h"

#include "engine/models/ComplexOps.h"
#include "engine/models/KernelConstants.h"
#include "engine/models/ParallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {
using namespace complex_ops;

namespace {} // namespace

void RotateReferencePlane(const LineConstants& constants, const CData& source, CData& destination,
                          double length, double fc, const CFreqList& frequencies, int count) {
    int n = std::max(0, std::min(count, source.GetSize()));
    if (length != 0.0) {
        n = std::min(n, frequencies.GetSize());
    }
    if (destination.GetSize() < n) {
        destination.SetSize(n);
    }
    const CComplex* src = source.GetData();
    CComplex* dst = destination.GetData();
    if (length == 0.0) {
        if (src != dst) {
            std::copy(src, src + n, dst);
        }
        return;
    }
    const double* f = frequencies.GetData();
    ParallelFor(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const double theta = f[i] * length * 2.0 * kKernelPi *
                                 std::sqrt(1.0 - std::pow(fc / f[i], 2.0)) /
                                 constants.speedOfLight / constants.airVelocityFactor;
            dst[i] = Mul(src[i], Exp(Make(0.0, theta)));
        }
    });
}

} // namespace velloran::engine
