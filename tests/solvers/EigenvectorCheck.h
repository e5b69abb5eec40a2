#pragma once
// The shipped example's term amplitudes by the inverse iteration against the complete
// eigen-decomposition, the second method, at the example's root for one term count.

#include <string>

struct AmplitudeAgreement {
    int NS = 0;
    bool iterationSettled = false;
    double vectorDifference = 0.0; // |v - phase u|, both of unit norm, phase aligned
    double tanDeltaDifference = 0.0; // relative, loss tangents of the two vectors
};

// The shipped input ("resources/solvers/ModerunInput.dat" under VELLORAN_SOURCE_DIR) with N
// cavity-region terms, solved for its permittivity as Moderun does.
AmplitudeAgreement compareAtExampleRoot(int N);
