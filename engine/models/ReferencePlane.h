#pragma once
// Moving a measurement's reference plane along the empty line.

#include "engine/models/KernelConstants.h"
#include "engine/models/LineConstants.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <cmath>

namespace velloran::engine {

// Moves the reference plane forward through length metres of empty line (negative: back),
// fc the cutoff in Hz, at point i of source and frequencies (Hz, index 0 = first point).
// source and destination may be the same array; destination grows to the points done: count
// cut to what source (and, for a length other than 0, frequencies) holds. Length 0 copies.
// sqrt(1 - (fc/f)^2): the empty line's dispersion at f, shared by every length at f.
inline double LineDispersion(double f, double fc) {
    return std::sqrt(1.0 - std::pow(fc / f, 2.0));
}

// The angle theta through which length metres of line turn a point at f, with the dispersion
// of f.
inline double RotationAngle(const LineConstants& constants, double f, double length,
                            double dispersion) {
    return f * length * 2.0 * kKernelPi * dispersion / constants.speedOfLight /
           constants.airVelocityFactor;
}

// The factor exp(j theta) that moves a point through length metres at f, with the dispersion
// of f: the same for every point moved through the same length at f, so one serves them all.
// Its magnitude is exp(0), exactly 1: the factor is (cos theta, sin theta) to the bit.
inline CComplex RotationFactor(const LineConstants& constants, double f, double length,
                               double dispersion) {
    return CComplex::Exp(CComplex::Make(0.0, RotationAngle(constants, f, length, dispersion)));
}

// One point moved through length metres (not 0: a length of 0 copies) at f, with the
// dispersion of f.
inline CComplex RotatedPoint(const LineConstants& constants, CComplex value, double f,
                             double length, double dispersion) {
    return CComplex::Mul(value, RotationFactor(constants, f, length, dispersion));
}

void RotateReferencePlane(const LineConstants& constants, const CData& source, CData& destination,
                          double length, double fc, const CFreqList& frequencies, int count);

} // namespace velloran::engine
