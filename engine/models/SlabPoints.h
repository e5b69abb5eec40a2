#pragma once
// The slab S-parameters of a solved material over points [begin, end), to the bit what
// ComputeSlabTerms, SlabS11 and SlabS21 give each point; the points are worked in short blocks
// so that the arithmetic runs on whole vectors and each library function is called in a loop
// of its own.

#include "engine/models/SlabGeometry.h"
#include "model/data/Complex.h"

namespace velloran::engine::slab_points {

// The material as stored (losses positive), at f[i] Hz.
struct Stored {
    const double* f;
    const CComplex* permittivity;
    const CComplex* permeability;
};

// S11 (= S22) and S21 (= S12) of the slab; 9999 + j9999 in all four where either stored value
// is marked 9999.
struct SParameters {
    CComplex* s11;
    CComplex* s21;
    CComplex* s12;
    CComplex* s22;
};

// thickness, cutoff and constants from geometry; the frequencies are material.f.
void Slab(const SlabGeometry& geometry, const Stored& material, const SParameters& out, int begin,
          int end);

} // namespace velloran::engine::slab_points
