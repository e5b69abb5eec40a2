#pragma once
// The precision model: non-magnetic permittivity from all four S-parameters through a
// residual that does not depend on where the sample sits in its holder.

#include "engine/models/InitialEstimate.h"
#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// The holder around the sample, in metres.
struct PrecisionHolder {
    double holderLength = 0.0;
    double distanceToSample = 0.0; // port 1 reference plane to the sample's first face
};

struct PrecisionResult {
    CData permittivity;            // (e', e'') per usable point, kUnsolvedPoint where unsolved
    double cutoffWavelength = 0.0; // m: c / fc, or 1e10 without a cutoff
};

// Solves the usable points of the four measured arrays (at the analyzer's reference planes).
// The faces' transmission is S21 rotated by the air beside the sample; their reflection is the
// root of S11 S22 rotated by twice that air, with the sign of S11 rotated by twice the
// distance: only that sign depends on where the sample sits. Unless estimate is verified, its eps
// is first set to EstimateFastPermittivity of the faces; then confirm runs; the estimate's eps
// fields (losses positive) start the first point, and each later point starts from the last point
// solved (the estimate before the first). No Newton step moves eps by more than a tenth of |eps|. A
// root is the point's only where the sample propagates as the Nicolson-Ross inversion of the same
// faces says (TransmissionBranch: from the estimate only where the operator verified it, mu 1):
// within a quarter of a radian and of a neper. Where the
// start does not reach such a root, a model's own estimate starts the point again from the
// non-magnetic material of that propagation. A point not solved so, or solved with e' < 0, is
// kUnsolvedPoint. The air beside the sample has the reference-plane rotations' phase constant
// (LineConstants::airVelocityFactor).
PrecisionResult CalculatePrecisionModel(const CData& s11, const CData& s21, const CData& s12,
                                        const CData& s22, const SlabGeometry& geometry,
                                        const PrecisionHolder& holder, InitialEstimate& estimate,
                                        const ConfirmEstimate& confirm);

// What the residual at one point needs besides the material and the measurement.
struct PrecisionSetup {
    double thickness = 0.0;        // m, of the sample
    double holderLength = 0.0;     // m
    double cutoffWavelength = 0.0; // m, as PrecisionResult gives it
    LineConstants constants = {};
};

// Real (F1) and imaginary (F2) part of the position-independent residual at f (Hz) for the
// material e' = epsReal, e'' = epsImag (losses positive) and the measured S-parameters.
double PrecisionResidualReal(const PrecisionSetup& setup, double f, double epsReal, double epsImag,
                             CComplex s11, CComplex s21, CComplex s12, CComplex s22);
double PrecisionResidualImag(const PrecisionSetup& setup, double f, double epsReal, double epsImag,
                             CComplex s11, CComplex s21, CComplex s12, CComplex s22);
// Central differences of F1 and F2 in e' and e'' with the step h.
double PrecisionDerivRealEpsReal(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22);
double PrecisionDerivRealEpsImag(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22);
double PrecisionDerivImagEpsReal(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22);
double PrecisionDerivImagEpsImag(const PrecisionSetup& setup, double f, double epsReal,
                                 double epsImag, double h, CComplex s11, CComplex s21, CComplex s12,
                                 CComplex s22);

// output[r] = matrix[r][0] * vector[0] + matrix[r][1] * vector[1]; output may be vector.
void MultiplyMatrixVector2(const double matrix[2][2], const double vector[2], double output[2]);

} // namespace velloran::engine
