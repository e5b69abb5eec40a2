#pragma once

// State of one split-cylinder resonator model: a cylindrical cavity of radius a cut in
// two halves of length L, with a flat sample of thickness d clamped between them. The
// axially symmetric TE0 field is expanded in N cavity-region terms and NS sample-region
// terms. All lengths in metres, frequency in hertz.
struct SplitCylinderModel {
    int N = 10;              // cavity-region terms
    int NS = 10;             // sample-region terms
    double a = 0.0;          // cavity radius
    double b = 0.0;          // radius of the sample region (a little larger than a)
    double L = 0.0;          // length of one cavity half
    double d = 0.0;          // sample thickness
    double f = 0.0;          // frequency
    double eps = 1.0;        // trial relative permittivity of the sample
    double epsAir = 1.00055; // relative permittivity of the air in the cavity halves

    bool operator==(const SplitCylinderModel&) const = default;
};

// The constants as the solvers have always written them; results depend on these exact
// decimal values, not on the CODATA ones.
namespace splitcylinder {
inline constexpr double kEps0 = 8.854e-12;
inline constexpr double kMu0 = 1.256637061e-6;
inline constexpr double kTwoPi = 6.283185308;
inline constexpr double kPi = 3.141592654;
inline constexpr double kEpsAirModerun = 1.00055;
inline constexpr double kEpsAirFreqseek = 1.0005;
} // namespace splitcylinder
