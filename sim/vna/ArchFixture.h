#pragma once
// The arch fixture: two horns on an arch, aimed at a metal plate at an incidence angle, ports
// 1 and 2 the horns. Between the ports the analyzer sees the direct leakage from horn to horn
// and, later, the reflection from what lies on the plate: nothing (the empty fixture), the
// bare plate (-1), or the sample on the plate (a flat slab backed by metal, in the TE or TM
// position of the arch). Each horn's own mismatch is its port's reflection.

#include "sim/vna/Slab.h"

namespace velloran::sim {

struct ArchFixture {
    enum class Position { TE, TM };
    enum class Load { Nothing, Plate, Sample };

    bool fitted = false;
    double incidence = 0.0; // degrees from the plate's normal
    Position position = Position::TE;
    Load load = Load::Sample;
    cplx leakage{0.02, 0.005};    // horn to horn, direct
    double leakageDelay = 1.2e-9; // s
    cplx pathGain{0.35, 0.0};     // horn, plate and back to the other horn
    double plateDelay = 6.0e-9;   // s, to the plate's surface and back
    cplx hornMatch{0.08, 0.02};   // each horn's reflection
    double hornDelay = 0.4e-9;    // s
};

// The sample's reflection coefficient at its own face, electric field tangential to the face
// (so the bare plate gives -1 in both positions), for a slab of `slab.thickness` on a perfect
// conductor, time convention exp(+j w t). Impedance form: the slab's input impedance
// j z1 tan(kz1 d) against the air's wave impedance z0, with z0 = 1/cos(theta) and
// z1 = mu k0/kz1 for TE, z0 = cos(theta) and z1 = kz1/(eps k0) for TM.
cplx metalBackedSlabReflection(ArchFixture::Position position, const Slab& slab,
                               double incidenceDeg, double frequency);

// What lies on the plate, seen at the plate's surface (the sample's face lies d above it,
// which brings its reflection earlier).
cplx archLoadReflection(const ArchFixture& fixture, const Slab& slab, double frequency);

SParameters archSParameters(const ArchFixture& fixture, const Slab& slab, double frequency);

} // namespace velloran::sim
