// Error analysis: how far the solved material moves when the measured reflection and
// transmission are off by a fixed amount. The band is sixteen recomputations of the model from
// the working arrays with S11 moved by 0.03 and S21 by 0.001 in four directions each.

#include "chart/results/MyTrace.h"
#include "engine/line/Line.h"
#include "engine/models/Corrections.h"
#include "engine/models/FastTransmission.h"
#include "engine/models/Nrw.h"
#include "engine/models/Precision.h"
#include "engine/models/ReflectionOnly.h"
#include "engine/models/Stack.h"
#include "engine/models/TwoThickness.h"
#include "platform/operator/Operator.h"

#include <algorithm>

namespace {
namespace models = velloran::engine;
namespace op = velloran::op;

constexpr const char* kCaption = "Lumex";
constexpr const char* kPolynomialRefused =
    "Because of the compulation time required 'Show errors' is not allowed with the Polynomial "
    "Model.";
constexpr double kReflectionMove = 0.03;
constexpr double kTransmissionMove = 0.001;
constexpr double kPi = 3.14159265358979; // the band's directions use this value of pi

CData Filled(int n, CComplex value) {
    CData out;
    out.SetSize(n);
    for (int i = 0; i < n; ++i) {
        out[i] = value;
    }
    return out;
}

CData Zeros(int n) {
    return Filled(n, CComplex(0.0, 0.0));
}

// The model's result over the slot's array: the result's points replace the first ones.
void Overwrite(CData& to, const CData& from) {
    if (to.GetSize() < from.GetSize()) {
        to.SetSize(from.GetSize());
    }
    for (int i = 0; i < from.GetSize(); ++i) {
        to[i] = from[i];
    }
}

// Every point of `to` (at most its size) moved by `amount` along its own phasor turned by
// `direction` quarter turns; a point of magnitude 0 has no phasor and stays.
void Move(CData& to, const CData& from, int count, double amount, int direction) {
    const CComplex turn = CComplex::Exp(CComplex(0.0, direction * kPi / 2.0));
    const int n = std::min({count, to.GetSize(), from.GetSize()});
    for (int k = 0; k < n; ++k) {
        const CComplex s = from[k];
        const double magnitude = s.Magnitude();
        if (magnitude == 0.0) {
            to[k] = s;
            continue;
        }
        const CComplex step(amount * s.re / magnitude, amount * s.im / magnitude);
        to[k] = CComplex::Add(s, CComplex::Mul(step, turn));
    }
}
} // namespace

bool CLine::ErrorAnalysisInputsComplete() const {
    const int n = sweep.numPoints;
    const TwoPortData& w = working;
    const bool workingComplete = w.s11.GetSize() >= n && w.s21.GetSize() >= n &&
                                 w.s12.GetSize() >= n && w.s22.GetSize() >= n;
    const bool measuredComplete =
        options.model != NIST || (measured.s11.GetSize() >= n && measured.s21.GetSize() >= n &&
                                  measured.s12.GetSize() >= n && measured.s22.GetSize() >= n);
    return n >= 1 && workingComplete && measuredComplete && sweep.frequencyList.GetSize() >= n;
}

bool CLine::ComputeErrorAnalysis() {
    CMyTrace scratch;
    CMyTrace* slot = Host().ResultSlot(0);
    return ComputeErrorAnalysisInto(slot != nullptr ? *slot : scratch);
}

bool CLine::ComputeErrorAnalysisInto(CMyTrace& slot) {
    // Arrays shorter than the sweep would be read past: refused before anything changes.
    if (!ErrorAnalysisInputsComplete()) {
        return false;
    }
    estimate.estimateEpsReal = 1.0;
    estimate.estimateEpsImag = 0.0;
    estimate.estimateMuReal = 1.0;
    estimate.estimateMuImag = 0.0;
    op::WaitCursor wait;
    const int n = sweep.numPoints;
    const CData a = working.s11;
    const CData b = working.s21;
    const CData d = working.s22;
    const CData c = working.s12;
    const double fc = holder.GetCutoffFrequencyHz();
    const models::SlabGeometry geometry{holder.GetSampleThicknessM(), fc, sweep.frequencyList, n,
                                        constants};
    // The runs take the estimate as the calculation left it and ask the operator nothing.
    const models::ConfirmEstimate quiet;
    auto gapFull = [&] {
        if (corrections.airGapCorrection) {
            models::CorrectAirGap(slot.eArray, slot.uArray, fc, n,
                                  holder.GetConductorInnerDiameterM(),
                                  holder.GetConductorOuterDiameterM(), holder.GetWaveguideWidthM(),
                                  holder.GetSampleInnerDiameterM(),
                                  holder.GetSampleOuterDiameterM(), holder.GetSampleWidthM());
        }
    };
    auto gapPermittivity = [&] {
        if (corrections.airGapCorrection) {
            models::CorrectAirGapPermittivity(
                slot.eArray, fc, n, holder.GetConductorInnerDiameterM(),
                holder.GetConductorOuterDiameterM(), holder.GetWaveguideWidthM(),
                holder.GetSampleInnerDiameterM(), holder.GetSampleOuterDiameterM(),
                holder.GetSampleWidthM());
        }
    };
    auto store = [&](const models::Material& material) {
        Overwrite(slot.eArray, material.permittivity);
        Overwrite(slot.uArray, material.permeability);
    };
    auto clearResults = [&] {
        results.resultA = Zeros(n);
        results.resultB = Zeros(n);
    };

    switch (options.model) {
    case NRW:
        slot.eArray = Zeros(n);
        slot.uArray = Zeros(n);
        clearResults();
        store(models::CalculateNrwModel(a, b, geometry, estimate, quiet, gateDistorted));
        gapFull();
        break;
    case NIST: {
        slot.eArray = Zeros(n);
        slot.uArray = Filled(n, CComplex(1.0, 0.0));
        for (int i = 0; i < n; ++i) {
            working.s11[i] = measured.s11[i];
            working.s21[i] = measured.s21[i];
            working.s12[i] = measured.s12[i];
            working.s22[i] = measured.s22[i];
        }
        const models::PrecisionHolder precision{holder.GetHolderLengthM(),
                                                holder.GetDistanceToSampleM()};
        const models::PrecisionResult result =
            models::CalculatePrecisionModel(a, b, c, d, geometry, precision, estimate, quiet);
        results.cutoffWavelength = result.cutoffWavelength;
        Overwrite(slot.eArray, result.permittivity);
        gapPermittivity();
        break;
    }
    case FAST:
        slot.eArray = Zeros(n);
        slot.uArray = Zeros(n);
        clearResults();
        store(models::CalculateFastModel(a, b, geometry, estimate, quiet));
        gapPermittivity();
        break;
    case SHORT_BACKED:
    case ARB_BACKED: {
        slot.eArray = Zeros(n);
        slot.uArray = Filled(n, CComplex(1.0, 0.0));
        const CData backing = options.model == SHORT_BACKED ? Filled(n, CComplex(-1.0, 0.0)) : d;
        Overwrite(slot.eArray,
                  models::CalculateReflectionOnly(a, backing, geometry, estimate, quiet));
        gapPermittivity();
        break;
    }
    case TWO_THICKNESS: {
        const int keptVerify = options.verifyEstimate;
        models::TwoThicknessSlab slab =
            models::SolveTwoThicknessSlab(a, d, geometry, estimate, quiet);
        options.verifyEstimate = 0;
        slot.eArray = Zeros(n);
        slot.uArray = Zeros(n);
        store(models::InvertTwoThicknessSlab(slab, geometry, estimate, quiet));
        options.verifyEstimate = keptVerify;
        gapFull();
        break;
    }
    case STACK: {
        slot.eArray = Zeros(n);
        slot.uArray = Zeros(n);
        clearResults();
        CData reflection = a;
        CData transmission = b;
        const CComplex backingEps(holder.backingEpsReal, -holder.backingEpsImag);
        const CComplex dielectricEps(holder.dielectricEpsReal, -holder.dielectricEpsImag);
        for (int i = 0; i < n; ++i) {
            const models::SlabPair sample = models::SolveStackSample(
                constants, fc, sweep.frequencyList[i], holder.GetBackingThicknessM(), backingEps,
                holder.GetDielectricThicknessM(), dielectricEps, a[i], b[i]);
            reflection[i] = sample.s11;
            transmission[i] = sample.s21;
        }
        store(models::InvertSlabSParameters(reflection, transmission, geometry, estimate, quiet));
        models::MarkUndividedStacks(a, b, slot.eArray, slot.uArray);
        gapPermittivity();
        break;
    }
    default: // the fits: the slot keeps the results of the last calculation
        break;
    }
    // What the gate distorts is no reading of the sample, in the bands as in the results.
    for (int i = 0; i < n && i < slot.eArray.GetSize() && i < slot.uArray.GetSize(); ++i) {
        if (GateDistorted(i)) {
            slot.eArray[i] = models::kUnsolvedPoint;
            slot.uArray[i] = models::kUnsolvedPoint;
        }
    }
    slot.shown = true;
    slot.hasData = true;
    slot.frequencies.Copy(sweep.frequencyList);
    return true;
}

bool CLine::ComputeErrorBands(std::vector<ErrorBand>& bands) {
    bands.clear();
    if (options.model == POLY_UE) {
        op::Current().MessageBox(kPolynomialRefused, kCaption, op::kOk);
        return false;
    }
    if (!Calculate() || working.s11.GetSize() == 0 || !ErrorAnalysisInputsComplete()) {
        return false;
    }
    CMyTrace scratch;
    CMyTrace* hosted = Host().ResultSlot(0);
    CMyTrace& slot = hosted != nullptr ? *hosted : scratch;
    const CData s11 = working.s11;
    const CData s21 = working.s21;
    const CData s22 = working.s22;
    const CData s12 = working.s12;
    const CData eKept = slot.eArray;
    const CData uKept = slot.uArray;
    const int count = working.s11.GetSize();
    bands.reserve(16);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            Move(working.s11, s11, count, kReflectionMove, i);
            Move(working.s21, s21, count, kTransmissionMove, j);
            ComputeErrorAnalysisInto(slot);
            bands.push_back({slot.eArray, slot.uArray, sweep.frequencyList});
        }
    }
    working.s11 = s11;
    working.s21 = s21;
    working.s22 = s22;
    working.s12 = s12;
    slot.eArray = eKept;
    slot.uArray = uKept;
    // The runs that estimate afresh leave their own estimate: the next prompt starts at 1 + j0.
    estimate.estimateEpsReal = 1.0;
    estimate.estimateEpsImag = 0.0;
    estimate.estimateMuReal = 1.0;
    estimate.estimateMuImag = 0.0;
    return true;
}
