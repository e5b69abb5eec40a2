/*
 * Turns each point's phase by what a length of empty line adds at its frequency, splitting the
 * sweep across ParallelFor.
 */
#include "engine/models/ReferencePlane.h"

#include "engine/models/ParallelFor.h"

#include <algorithm>

namespace velloran::engine {

void RotateReferencePlane(const LineConstants& constants, const CData& source, CData& destination,
                          double length, double fc, const CFreqList& frequencies, int count) {
    int n = std::max(0, std::min(count, source.GetSize()));
    if (length != 0.0) {
        n = std::min(n, frequencies.GetSize());
    }
    // Sized before the pointers are taken, since growing may move the storage.
    if (destination.GetSize() < n) {
        destination.SetSize(n);
    }
    const CComplex* src = source.GetData();
    CComplex* dst = destination.GetData();
    // Below cutoff LineDispersion is NaN, which even a zero length would carry into the result.
    if (length == 0.0) {
        if (src != dst) {
            std::copy(src, src + n, dst);
        }
        return;
    }
    const double* f = frequencies.GetData();
    ParallelFor(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            // Touches index i alone, so ranges stay independent, even in place.
            dst[i] = RotatedPoint(constants, src[i], f[i], length, LineDispersion(f[i], fc));
        }
    });
}

} // namespace velloran::engine
