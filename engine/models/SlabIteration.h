#pragma once
// Pieces the iterative single-slab models share: the step-doubling central difference and
// the sizing of their point loops.

#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <algorithm>
#include <cmath>

namespace velloran::engine {

// Doublings of a difference step before a derivative gives up on a function that does not
// change: the step is then far beyond any material value.
constexpr int kMaxStepDoublings = 2100;

// Complex central difference of fn at x. The step starts at startStep and is doubled before
// each evaluation, again while both sides are exactly equal. False (and derivative left as it
// was) when the function stays flat for every step.
template <class F>
bool CentralDifference(CComplex x, CComplex startStep, F&& fn, CComplex& derivative) {
    CComplex h = startStep;
    for (int doublings = 0; doublings < kMaxStepDoublings; ++doublings) {
        h = h * 2.0;
        const CComplex plus = fn(CComplex::Add(x, h));
        const CComplex minus = fn(CComplex::Sub(x, h));
        if (plus.re != minus.re || plus.im != minus.im) {
            derivative = CComplex::Div(CComplex::Sub(plus, minus), h * 2.0);
            return true;
        }
    }
    return false;
}

inline bool IsFinite(CComplex z) {
    return std::isfinite(z.re) && std::isfinite(z.im);
}

// The points every input holds, at most count.
inline int UsablePoints(int count, const CFreqList& f, const CData& a) {
    return std::max(0, std::min({count, f.GetSize(), a.GetSize()}));
}
inline int UsablePoints(int count, const CFreqList& f, const CData& a, const CData& b) {
    return std::min(UsablePoints(count, f, a), b.GetSize());
}

// Grows an output to hold n points (points beyond n stay as they are).
inline void EnsureSize(CData& out, int n) {
    if (out.GetSize() < n) {
        out.SetSize(n);
    }
}

} // namespace velloran::engine
