#pragma once
// The HT model: a low-loss, non-magnetic sample from its transmission alone. e' is a line
// across the band; e'' follows from the line's drop through a fixed Hilbert-transform factor.

#include "engine/models/FitObserver.h"
#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

struct HtOptions {
    int model = 0;                   // the model number the statistics name
    FitObserver* observer = nullptr; // lent; receives the statistics only
};

// Material of the usable points of s11 and s21 (mu 1 + j0). Without two distinct end
// frequencies every point is kUnsolvedPoint. Otherwise, unless estimate is verified, its eps
// is set to EstimateFastPermittivity; then confirm runs; both nodes start from the estimate
// as it stands. The fitted line's points that miss the measured S21 are marked by MarkPoorFit
// (all of them when it misses a tenth of the sweep), as the polynomial fits' are.
Material CalculateHtModel(const CData& s11, const CData& s21, const SlabGeometry& geometry,
                          const HtOptions& options, InitialEstimate& estimate,
                          const ConfirmEstimate& confirm);

// Sum over the usable points of |S21calc - S21| for the nodes, by the plain kernels.
double HtFitError(const CComplex* epsNodes, const double* nodeFreqs, const CData& s21,
                  const SlabGeometry& geometry, int nodeCount);

// The model's rule on its two nodes: real parts at least 1, the last not above the first,
// both losses 0.2206 times the drop.
void ApplyHtNodeRule(CComplex* nodes, int count);

} // namespace velloran::engine
