#pragma once
// The polynomial fits: eps (and mu) as a polynomial in frequency, held as Lagrange nodes on
// sweep frequencies and found by a pattern search whose step shrinks tenfold from level to
// level. The order is fixed or, in "Auto", raised until the fit's figures are good enough.

#include "engine/models/FitObserver.h"
#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

struct PolynomialFitOptions {
    int polynomialOrder = 0;         // 0 "Auto", k: k nodes (order k - 1)
    bool fitPermeability = true;     // fit mu as well (and count the reflection in the misfit)
    bool verifyEstimate = false;     // start every node from the estimate instead of the fast model
    int model = 0;                   // the model number the statistics name
    FitObserver* observer = nullptr; // lent; null: no progress, no statistics
};

struct PolynomialFit {
    Material material; // the fit at the usable points, losses positive
    CData s11Fit;      // the fitted material's S11 and S21
    CData s21Fit;
};

// The fit of the usable points of s11 and s21. Without verifyEstimate the nodes start from
// CalculateFastModel (which estimates and confirms as its contract says), a node on a point
// it did not solve from the estimate; with verifyEstimate confirm runs and every node starts
// from the estimate (losses positive). With fitPermeability, a fit whose S11 or S21 stays
// 0.01 or more off anywhere is searched again from CalculateNrwModel's values at the nodes
// (run once, on a copy of the estimate, without confirm) and the smaller misfit kept. The
// observer's progress opens first and closes last; the accepted order's figures go to the
// observer. With fitPermeability, a sweep of a single frequency whose estimate was not verified is
// kUnsolvedPoint in both arrays, with no fit and no progress (BranchUndecided).
// The accepted fit's points that miss the measurement beyond its noise are then marked by
// MarkPoorFit (all of them when the fit misses a tenth of the sweep), whatever the observer;
// in Auto an order whose figures pass but which misses more than two points is passed over.
PolynomialFit CalculatePolynomialModel(const CData& s11, const CData& s21,
                                       const SlabGeometry& geometry,
                                       const PolynomialFitOptions& options,
                                       InitialEstimate& estimate, const ConfirmEstimate& confirm);

// One fit of nodeCount nodes (kernel sign, changed in place) at nodeFreqs (Hz) to the usable
// points of s11 and s21, into fit (grown to the points); true when the order is accepted.
// Closes the observer's progress at the end.
bool FitPolynomialModel(CComplex* epsNodes, CComplex* muNodes, const double* nodeFreqs,
                        const CData& s11, const CData& s21, const SlabGeometry& geometry,
                        int nodeCount, const PolynomialFitOptions& options, PolynomialFit& fit);

// Sum over the usable points of |S21calc - S21| (plus |S11calc - S11| with fitPermeability)
// for the nodes, by the plain kernels.
double PolynomialFitError(const CComplex* epsNodes, const CComplex* muNodes,
                          const double* nodeFreqs, const CData& s11, const CData& s21,
                          const SlabGeometry& geometry, int nodeCount, bool fitPermeability);

CComplex InterpolateLagrange(double x, const double* nodeFreqs, const CComplex* nodeValues,
                             int nodeCount);
// Real parts made non-increasing along the array.
void ClampNonIncreasingReal(CComplex* values, int count);
void CopyPoints(CComplex* destination, const CComplex* source, int count);

} // namespace velloran::engine
