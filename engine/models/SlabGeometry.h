#pragma once
// What every calculation model is given besides its measured arrays and options, and what
// the material models give back.

#include "engine/models/KernelConstants.h"
#include "engine/models/LineConstants.h"
#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"

namespace velloran::engine {

// The sample and the sweep a model works on. A model reads points 0 .. count - 1 of its
// arrays and of frequencies, cut to what every array it reads holds ("the usable points").
struct SlabGeometry {
    double thickness;             // m, of the sample
    double cutoff;                // Hz, 0 for a TEM line or free space
    const CFreqList& frequencies; // Hz, index 0 = first sweep point
    int count;                    // points to calculate
    LineConstants constants = {};
};

// A solved material, one point per usable sweep point, losses positive: (e', e'') and
// (u', u''). A point a model cannot solve holds kUnsolvedPoint in both arrays.
struct Material {
    CData permittivity;
    CData permeability;
};

inline constexpr CComplex kUnsolvedPoint{kUnsolvedMark, kUnsolvedMark};

// Whether a model left this point unsolved.
inline bool IsUnsolvedMark(CComplex z) {
    return z.re == kUnsolvedMark;
}

// A material value with its loss sign turned: as stored (losses positive) into the kernels'
// sign (losses negative), and back.
inline CComplex Conj(CComplex z) {
    return {z.re, -z.im};
}

} // namespace velloran::engine
