#pragma once
// The branch of a sample's transmission for the models that cannot decide it from their own
// data: the Nicolson-Ross inversion of the same faces follows the phase of the transmission
// term from point to point and gives each point's propagation through the sample, or marks the
// points where the sweep does not decide it.

#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

#include <optional>

namespace velloran::engine {

class TransmissionBranch {
public:
    // The inversion of the usable points of reflection and transmission (the sample's faces).
    // An estimate the operator verified picks its branch; otherwise it settles its own start
    // from the sweep: a model's own estimate, aliased on a coarse sweep, would have the
    // inversion follow the same alias and agree with it. confirm is not asked.
    TransmissionBranch(const CData& reflection, const CData& transmission,
                       const SlabGeometry& geometry, const InitialEstimate& estimate);

    // j beta d at point i (attenuation, nepers, in the real part; phase in the imaginary), from
    // the inversion's eps * mu; none where it left the point unsolved.
    std::optional<CComplex> Through(int i) const;
    // Whether the non-magnetic material eps (kernel sign) propagates as point i: within a
    // quarter of a radian and of a neper. False where Through has none.
    bool Holds(int i, CComplex eps) const;
    // The non-magnetic material (kernel sign) of point i's propagation; none where Through has
    // none.
    std::optional<CComplex> NonMagnetic(int i) const;
    // The first point with a propagation, or none.
    std::optional<int> FirstDecided() const;

private:
    CComplex Propagation(int i, CComplex eps) const;

    Material inversion_;
    const CFreqList& frequencies_;
    double thickness_;
    double cutoff_;
    LineConstants constants_;
};

} // namespace velloran::engine
