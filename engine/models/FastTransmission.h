#pragma once
// The fast transmission model: non-magnetic permittivity from the transmission alone by
// complex Newton steps on the slab's S21; the reflection serves only the starting value.

#include "engine/models/InitialEstimate.h"
#include "engine/models/PortLayers.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// Material of the usable points of transmission: (e', e'') and 1 + j0 per solved point.
// Unless estimate is verified, its eps is first set to EstimateFastPermittivity; then
// confirm runs. The estimate's eps fields are read as the kernel's complex value as it
// stands (no sign change). A point that is not solved restarts the next from the estimate.
// Where the estimate is the model's own and the sweep's first points do not decide it, the
// Nicolson-Ross inversion of reflection and transmission (TransmissionBranch) gives the
// branch: a point is solved only on it, started again from its material where the iteration
// leaves it, and marked where it marks.
Material CalculateFastModel(const CData& reflection, const CData& transmission,
                            const SlabGeometry& geometry, InitialEstimate& estimate,
                            const ConfirmEstimate& confirm);
// The same with the sample between the port 1 and port 2 layers.
Material CalculateFastModelDeembedded(const CData& reflection, const CData& transmission,
                                      const SlabGeometry& geometry, const PortLayers& ports,
                                      InitialEstimate& estimate, const ConfirmEstimate& confirm);

// Starting permittivity (real, kernel value) over the first geometry.count points:
// GroupDelayEstimate where it is defined; otherwise from the transmission's phase slope against
// the empty line's (both unwrapped), or from the first reflection when the slope gives no
// delay a passive sample can have; 1 + j0 without points. Where a sample of that estimate would
// step by more than a quarter turn between points, the slope may be an alias: the estimate is
// then the non-magnetic permittivity of the first point the Nicolson-Ross inversion (from its
// own start) decides, NaN where it decides none.
CComplex EstimateFastPermittivity(const CData& reflection, const CData& transmission,
                                  const SlabGeometry& geometry);

// dS21/deps of the slab (thickness m, fc and f Hz) by central difference from a step of
// 2e-7 (1 + j); 0 when no step changes S21.
CComplex TransmissionDerivative(const LineConstants& constants, double thickness, double fc,
                                double f, CComplex eps, CComplex mu);

// Non-magnetic permittivity (e', e'') per usable point of reflection and transmission (at
// most count), from the reflection.
CData ReflectionPermittivity(const CData& reflection, const CData& transmission, double fc,
                             const CFreqList& frequencies, int count);

} // namespace velloran::engine
