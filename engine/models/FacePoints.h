#pragma once
// The averaged calculation's preparation over points [begin, end): the four measured arrays
// moved to the sample's faces and the two directions combined. Each point's value is, to the
// bit, what RotatedPoint and CComplex::PolarMean give it; the points are worked in short
// blocks so that the arithmetic runs on whole vectors and each library function is called in
// a loop of its own.

#include "engine/models/LineConstants.h"
#include "model/data/Complex.h"

namespace velloran::engine::face_points {

// The lengths (metres) the reference planes move through: S11's, both transmissions', S22's.
// A length of 0 leaves its arrays' points exactly as measured.
struct FaceLengths {
    double reflection;
    double transmission;
    double reflection2;
};

// The measured S11, S21, S12, S22 at f[i] Hz in a line of cutoff fc Hz.
struct Measured {
    const CComplex* s11;
    const CComplex* s21;
    const CComplex* s12;
    const CComplex* s22;
};

// out11 = PolarMean(moved S11, moved S22), out21 = PolarMean(moved S21, moved S12), out12 and
// out22 the moved S12 and S22. The outputs must not overlap the inputs.
struct Combined {
    CComplex* s11;
    CComplex* s21;
    CComplex* s12;
    CComplex* s22;
};

void MoveAndCombine(const LineConstants& constants, const double* f, double fc,
                    const FaceLengths& lengths, const Measured& measured, const Combined& out,
                    int begin, int end);

} // namespace velloran::engine::face_points
