#pragma once
// A transmission-line sample holder between the analyzer's ports: a line of the slab's medium
// (coaxial, rectangular waveguide TE10 or a free-space beam), `holderLength` from port 1's
// reference plane to port 2's, with layers of known material at known places in it. What it
// holds is chosen by `load`, so that the operator can change it between the steps of a
// sequence (LineControl.h):
//   sample            the sample (the slab's material and thickness), front face at `distance`
//   backing           the backing alone, where it lies behind the sample; air in the sample's place
//   stack             the sample with the backing behind it
//   stack-dielectric  the sample, the backing and the dielectric behind them
//   second            the sample twice as thick, its back face where the sample's is
//   empty             nothing but air
// With `end` Short the line is shorted right behind what it holds (behind the sample's back
// face at the least, so that the short stays put for the sample, its second thickness and an
// empty holder): a one-port seen from port 1. With `end` Match the line runs on to port 2.
// An air gap between sample and holder walls (coaxial: diameters, waveguide: small widths)
// turns the sample into the layered material the line sees, in the quasi-static forms.
// S-parameters are the cascade of every section's ABCD matrix, impedances relative to the
// empty line; time convention exp(+j w t), losses as negative imaginary parts. The holder's
// air is the line the impedances are relative to; waves cross it at `airVelocity` times the
// speed of light (its propagation constant that of the empty medium over airVelocity), the
// velocity of air the calculation's reference-plane rotation assumes. The layers' own
// propagation is that of their material against vacuum, as the slab's.

#include "sim/vna/Slab.h"

#include <string>

namespace velloran::sim {

struct LineLayer {
    double thickness = 0.0; // m
    cplx epsilon{1.0, 0.0};
    cplx mu{1.0, 0.0};
};

// The gap around a sample that does not fill the holder. Coaxial: D1 the line's inner
// conductor, D2 the sample's inner diameter, D3 its outer, D4 the line's outer conductor (m).
// Waveguide: `guideWidth` the guide's small width b, `sampleWidth` the sample's d (m), the
// electric field across them.
struct AirGap {
    enum class Kind { None, Coaxial, Waveguide };
    Kind kind = Kind::None;
    double d1 = 0.0, d2 = 0.0, d3 = 0.0, d4 = 0.0; // m
    double guideWidth = 0.0, sampleWidth = 0.0;    // m
};

struct LineFixture {
    enum class Load { Sample, Backing, Stack, StackDielectric, Second, Empty };
    enum class End { Match, Short };

    bool fitted = false;
    double holderLength = 0.05; // m, port 1 to port 2
    double distance = 0.01;     // m, port 1 to the sample's front face
    double airVelocity = 0.9996756578651; // of the holder's air, over the speed of light
    End end = End::Match;
    Load load = Load::Sample;
    LineLayer backing{0.005, {2.2, -0.01}, {1.0, 0.0}};
    LineLayer dielectric{0.00225, {6.89, -0.12}, {1.0, 0.0}};
    AirGap gap;
};

// The material a gapped sample of `epsilon`, `mu` is seen as (unchanged without a gap).
// Coaxial: radial layers in series for the electric field, L3/e = L1 + L2/e_s, and for the
// magnetic field u L3 = L1 + u_s L2 (L1 = ln(D2/D1) + ln(D4/D3), L2 = ln(D3/D2),
// L3 = ln(D4/D1)). Waveguide: b/e = (b - d) + d/e_s, u b = (b - d) + u_s d.
LineLayer gappedSample(const AirGap& gap, const LineLayer& sample);

// S-parameters at the ports at `frequency` (Hz); `sample` gives the medium, the sample's
// material and its thickness.
SParameters lineSParameters(const LineFixture& fixture, const Slab& sample, double frequency);

const char* lineLoadName(LineFixture::Load load);
// False when `name` (lower case) names no load.
bool lineLoadFromName(const std::string& name, LineFixture::Load& load);

// What the fixture would hold with `load` does not fit: the reason, or empty when it fits.
std::string lineLoadProblem(const LineFixture& fixture, const Slab& sample,
                            LineFixture::Load load);

} // namespace velloran::sim
