#pragma once
// Forward model of a homogeneous slab filling a TEM line (cutoff 0), a waveguide in its TE
// mode or a free-space beam: the guide's mode is taken as a plane wave meeting the slab at
// sin(theta_i) = fc / f.
//
// Conventions of every function here:
//   - fc = cutoff in Hz (0 for a TEM line or free space), f in Hz, d in metres; f > fc.
//   - eps and mu in the kernel sign: a lossy material has a negative imaginary part.
//   - Two-ports are four complex values in the order S11, S21, S12, S22.
// The inverse models fit to exactly these values: a change of any digit here moves every
// solved material.

#include "engine/models/LineConstants.h"
#include "model/data/Complex.h"

namespace velloran::engine {

// Reflection of the interface between the empty line and the material.
CComplex ComputeInterfaceReflection(double fc, double f, CComplex eps, CComplex mu);
// Transmission term exp(-j beta d) through d metres of the material.
CComplex ComputeSlabTransmission(const LineConstants& constants, double fc, double f, CComplex eps,
                                 CComplex mu, double d);
// Both of the above from one computation of the mode and the refracted wave, each to the bit
// what its own function gives.
struct SlabTerms {
    CComplex gamma;
    CComplex transmission;
};
SlabTerms ComputeSlabTerms(const LineConstants& constants, double fc, double f, CComplex eps,
                           CComplex mu, double d);
// The mode's angle of incidence at f: sine and cosine. It depends on fc and f alone, and is
// the same at every f (not 0, not NaN) of a line without cutoff, so one can serve a sweep.
struct ModeAngles {
    double sinIncidence;
    double cosIncidence;
};
ModeAngles ComputeModeAngles(double fc, double f);
// ComputeSlabTerms with the angles of ComputeModeAngles(fc, f) given, to the bit the same.
SlabTerms ComputeSlabTerms(const LineConstants& constants, const ModeAngles& angles, double f,
                           CComplex eps, CComplex mu, double d);
// S11 and S21 of the slab from its interface reflection gamma and transmission term t.
CComplex SlabS11(CComplex gamma, CComplex t);
CComplex SlabS21(CComplex gamma, CComplex t);
CComplex ComputeSlabS11(const LineConstants& constants, double d, double fc, double f, CComplex eps,
                        CComplex mu);
CComplex ComputeSlabS21(const LineConstants& constants, double d, double fc, double f, CComplex eps,
                        CComplex mu);
// Input reflection of the slab terminated by the load reflection loadGamma.
CComplex ComputeBackedSlabReflection(const LineConstants& constants, CComplex loadGamma, double d,
                                     double fc, double f, CComplex eps, CComplex mu);

} // namespace velloran::engine
