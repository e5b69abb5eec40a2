#pragma once
// The per-point algebra of the gated reflect-line calibration: from the corrected empty-fixture
// and plate reflections at both ports and the phasor of twice the fixture length back, the
// source-match and reflection-scale corrections of each port.

#include "model/data/Complex.h"
#include "model/data/Data.h"

namespace velloran::engine {

struct GrlPoint {
    CComplex sourceMatch1; // x, the smaller root
    CComplex sourceMatch2; // y
    CComplex scale1;       // -P11 (1 + x)
    CComplex scale2;       // -P22 (1 + y)
};

// e11, e22: empty-fixture S11 and S22; p11, p22: plate S11 and S22; ph: the unit phasor of the
// reference plane moved back by twice the fixture length. Of the roots of
// a x^2 + b x + c = 0 the one of smaller magnitude, the first on a tie.
GrlPoint SolveGrlPoint(CComplex e11, CComplex e22, CComplex p11, CComplex p22, CComplex ph);

// All four values finite.
bool IsFinite(const GrlPoint& point);

struct GrlSolution {
    CData sourceMatch1, sourceMatch2, scale1, scale2;
    int unsolved = 0;    // points that took the previous finite point's solution
    bool solved = false; // at least one point had a finite solution
};

// Every point below count (cut to what the arrays hold). A point whose solution is not finite
// takes the previous finite point's; points before the first finite one take that one's.
GrlSolution SolveGrl(const CData& e11, const CData& e22, const CData& p11, const CData& p22,
                     const CData& phasor, int count);

} // namespace velloran::engine
