#pragma once

#include <complex>

namespace velloran::sim {

using cplx = std::complex<double>;

// Two-port S-parameters at one frequency.
struct SParameters {
    cplx s11, s21, s12, s22;
};

// The sample the simulated analyzer measures: a homogeneous slab of relative permittivity
// `epsilon` and permeability `mu` (engineering sign convention, losses as negative imaginary
// parts: eps = e' - j e''), filling the cross-section of a coaxial line, a rectangular
// waveguide (TE10) or a free-space beam at normal incidence. The reference planes lie
// `offset1` before the front face and `offset2` behind the back face, in the empty medium.
struct Slab {
    enum class Medium { Coaxial, Waveguide, FreeSpace };

    Medium medium = Medium::Coaxial;
    cplx epsilon{1.0, 0.0};
    cplx mu{1.0, 0.0};
    double thickness = 0.01; // m
    double broadWall = 0.0;  // m, waveguide only: cut-off wavelength 2 * broadWall
    double offset1 = 0.0;    // m
    double offset2 = 0.0;    // m
};

// S-parameters of the slab at `frequency` (Hz), time convention exp(+j w t): textbook
// reflection/transmission of a slab between two matched half-spaces of the empty medium.
SParameters slabSParameters(const Slab& slab, double frequency);

// Propagation constant gamma = alpha + j beta (1/m, alpha >= 0) in the slab's medium filled
// with a material of eps * mu = `epsMu`, at `frequency` (Hz).
cplx propagationConstant(const Slab& medium, cplx epsMu, double frequency);

} // namespace velloran::sim
