#pragma once
// The Moderun solve as it was first written, the reference the faster one is held to: every
// permittivity search over the determinant of the whole resonance matrix's factorisation, and
// every input of the uncertainties, the quality factor and the conductivity too, moved up and
// down with a root search of its own.

#include "solvers/ModerunInput.h"
#include "solvers/ModerunSolve.h"

ModerunResult referenceModerun(const ModerunInput& input);

// The shipped input ("resources/solvers/ModerunInput.dat" under VELLORAN_SOURCE_DIR) with N
// cavity-region terms.
ModerunInput shippedModerunInput(int N);

// |got - want| <= tolerance |want| for each of the four results, and the same term count;
// tolerances relative, in the order eps, u(eps), tan delta, u(tan delta).
struct ModerunTolerances {
    double eps, uEps, tanDelta, uTanDelta;
};
void expectModerunAgreement(const ModerunResult& got, const ModerunResult& want,
                            const ModerunTolerances& tolerance);

// What the two solves may differ by. The permittivity, its uncertainty and the loss tangent:
// 1e-12. The loss tangent's uncertainty: the reference finds the root again for the quality
// factor's and the conductivity's steps, a search some 1e-14 away from the nominal root that
// the solve keeps, and each central difference divides the loss tangents it moves by steps of
// a few percent of those inputs; 1e-10.
inline constexpr ModerunTolerances kModerunAgreement{1e-12, 1e-12, 1e-12, 1e-10};
