#pragma once
// A free-space fixture between the analyzer's calibrated ports and the two faces of its
// sample position: per port an error box (antenna, lens, the air path to the face), and
// between the faces the sample, the metal plate or nothing. The analyzer's own correction
// removes its raw errors up to its ports; only a calibration at the faces removes these.

#include "sim/vna/ErrorTerms.h"
#include "sim/vna/Slab.h"

namespace velloran::sim {

// One port's error box, reciprocal: `outer` is its reflection seen from the analyzer's port,
// `inner` its reflection seen from the sample face, `transmission` each way through it.
struct FixtureBox {
    DelayedTerm outer{}, transmission{1.0}, inner{};
};

struct Fixture {
    // Closed: the faces joined, as a corrugated-waveguide kit's transitions are for its
    // response calibration.
    enum class Standard { Sample, Plate, Empty, Closed };
    // Which errors analyzer and boxes have (FreeSpaceOptions.h): all of them, only the
    // transmissions' isolation and tracking, or only the tracking terms.
    enum class Errors { Full, Transmission, Tracking };

    bool fitted = false;      // without it the sample sits at the analyzer's ports
    FixtureBox port1, port2;  // port 2's box is seen from its own analyzer port as well
    double length = 0.01;     // m, face to face: the holder length
    double airVelocity = 1.0; // of the air between the faces, over the speed of light
    Standard standard = Standard::Sample;
    // The metal plate fills the holder: a short at either face, with `leakage` past it.
    cplx leakage{0.0};
    Errors errors = Errors::Full;
    double standoff = 0.0; // m of air from each antenna's aperture to its face
};

// Two-port `a` followed by `b` (port 2 of a joined to port 1 of b).
SParameters cascade(const SParameters& a, const SParameters& b);

// What lies between the faces at `frequency` (Hz): the sample's own S-parameters (the slab,
// its reference planes at the faces), the plate, or the empty holder (air, `length` long;
// the fixture is for free space).
SParameters betweenFaces(const Fixture& fixture, const Slab& sample, double frequency);

// The fixture with what lies between its faces, at the analyzer's ports.
SParameters fixtureSParameters(const Fixture& fixture, const Slab& sample, double frequency);

} // namespace velloran::sim
