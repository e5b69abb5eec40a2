#pragma once
// The two-transmission stack model: the sample measured once behind a known backing and once
// between the backing and a known dielectric.

#include "engine/models/LayerCache.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// The sample's own S11 and S21 at f (Hz) from M1 (sample, backing) and M2 (sample, backing,
// dielectric); the layers are non-magnetic, thicknesses in metres, eps in the kernel sign,
// fc the cutoff in Hz.
SlabPair SolveStackSample(const LineConstants& constants, double fc, double f,
                          double backingThickness, CComplex backingEps, double dielectricThickness,
                          CComplex dielectricEps, CComplex m1, CComplex m2);

// Whether the two transmissions tell the sample's S11 and S21 apart: the dielectric must move
// the transmission by more than the measurement's uncertainty (MeasurementUncertainty). A
// dielectric of no thickness, or one a whole wavelength long, leaves the two stacks one
// measurement, from which the closed form divides by nearly zero.
bool StacksDiffer(CComplex m1, CComplex m2);

// kUnsolvedPoint in eps and mu at each of their points where m1 and m2 do not differ
// (StacksDiffer).
void MarkUndividedStacks(const CData& m1, const CData& m2, CData& eps, CData& mu);

// A known layer of a stack: thickness in metres, eps and mu in the kernel sign.
struct StackLayer {
    double thickness = 0.0;
    CComplex eps{1.0, 0.0};
    CComplex mu{1.0, 0.0};
};

// The two three-layer stacks (before, sample, after) and the starting material (kernel sign).
struct StackIteration {
    CComplex startEps{1.0, 0.0};
    CComplex startMu{1.0, 0.0};
    StackLayer stack1Before;
    StackLayer stack1After;
    StackLayer stack2Before;
    StackLayer stack2After;
};

// Newton solution of both stacks' transmissions m1, m2 for eps and mu (losses positive) at
// the usable points. material grows to the usable points; a point that does not converge
// keeps what material held there, and after an iterate that is not a number the next point
// starts again from the starting values.
void SolveStackIterative(const CData& m1, const CData& m2, const SlabGeometry& geometry,
                         const StackIteration& stacks, Material& material);

// Permeability of the known stack layers at a frequency (Hz): 1 + j0.
CComplex LayerPermeability(double frequency);

} // namespace velloran::engine
