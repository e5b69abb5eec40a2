// De-embedding of the port sections, the gated response/isolation normalisation and the
// rotated S-parameter sets that are uploaded and shown.

#include "engine/line/Line.h"
#include "engine/models/GateDistortion.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/SlabKernels.h"
#include "engine/models/TwoPortKernels.h"

#include <algorithm>

namespace {
namespace models = velloran::engine;

struct TwoPort {
    CComplex s11, s21, s12, s22;
};

// Inverses of the two known sections at one frequency; with zero thickness perfect thrus.
struct SectionInverses {
    TwoPort port1;
    TwoPort port2;
};

SectionInverses Inverses(const CLine& line, double f, double fc) {
    SectionInverses inv;
    const CComplex mu(1.0, 0.0);
    auto invert = [&](double thickness, CComplex eps, TwoPort& out) {
        const CComplex s11 = models::ComputeSlabS11(line.constants, thickness, fc, f, eps, mu);
        const CComplex s21 = models::ComputeSlabS21(line.constants, thickness, fc, f, eps, mu);
        models::InvertTwoPort(s11, s21, s21, s11, out.s11, out.s21, out.s12, out.s22);
    };
    invert(line.holder.GetPort1ThicknessM(),
           CComplex(line.holder.port1EpsReal, -line.holder.port1EpsImag), inv.port1);
    invert(line.holder.GetPort2ThicknessM(),
           CComplex(line.holder.port2EpsReal, -line.holder.port2EpsImag), inv.port2);
    return inv;
}

TwoPort Deembed(const SectionInverses& inv, TwoPort s) {
    const TwoPort& a = inv.port1;
    const TwoPort& b = inv.port2;
    models::CascadeTwoPorts(a.s11, a.s21, a.s12, a.s22, s.s11, s.s21, s.s12, s.s22, s.s11, s.s21,
                            s.s12, s.s22);
    models::CascadeTwoPorts(s.s11, s.s21, s.s12, s.s22, b.s11, b.s21, b.s12, b.s22, s.s11, s.s21,
                            s.s12, s.s22);
    return s;
}

// (x - zero) / (one - zero) at every point: the standard zero maps to 0, one to 1; the complex
// division's zero rule applies.
void Normalise(CData& data, const CData& zero, const CData& one, int n) {
    for (int i = 0; i < n; ++i) {
        data[i] = CComplex::Div(CComplex::Sub(data[i], zero[i]), CComplex::Sub(one[i], zero[i]));
    }
}

// (x - empty) / (empty - plate): the empty fixture maps to 0, the plate to -1.
void NormaliseReflection(CData& data, const CData& empty, const CData& plate, int n) {
    for (int i = 0; i < n; ++i) {
        data[i] =
            CComplex::Div(CComplex::Sub(data[i], empty[i]), CComplex::Sub(empty[i], plate[i]));
    }
}

bool Covers(const CData& a, int n) {
    return a.GetSize() >= n;
}
} // namespace

void CLine::DeembedWorkingArrays() {
    const double fc = holder.GetCutoffFrequencyHz();
    const int n =
        std::min({measured.s11.GetSize(), working.s11.GetSize(), working.s21.GetSize(),
                  working.s12.GetSize(), working.s22.GetSize(), sweep.frequencyList.GetSize()});
    for (int i = 0; i < n; ++i) {
        const TwoPort s = Deembed(Inverses(*this, sweep.frequencyList[i], fc),
                                  {working.s11[i], working.s21[i], working.s12[i], working.s22[i]});
        working.s11[i] = s.s11;
        working.s21[i] = s.s21;
        working.s12[i] = s.s12;
        working.s22[i] = s.s22;
    }
}

void CLine::DeembedRotatedArrays() {
    const double fc = holder.GetCutoffFrequencyHz();
    const int n = std::min({sweep.numPoints, uploads.rotated.s11.GetSize(),
                            uploads.rotated.s21.GetSize(), uploads.rotated.s12.GetSize(),
                            uploads.rotated.s22.GetSize(), sweep.frequencyList.GetSize()});
    for (CData* out : {&uploads.deembedded.s11, &uploads.deembedded.s21, &uploads.deembedded.s12,
                       &uploads.deembedded.s22}) {
        if (out->GetSize() < n) {
            out->SetSize(n);
        }
    }
    for (int i = 0; i < n; ++i) {
        const TwoPort s = Deembed(Inverses(*this, sweep.frequencyList[i], fc),
                                  {uploads.rotated.s11[i], uploads.rotated.s21[i],
                                   uploads.rotated.s12[i], uploads.rotated.s22[i]});
        uploads.deembedded.s11[i] = s.s11;
        uploads.deembedded.s21[i] = s.s21;
        uploads.deembedded.s12[i] = s.s12;
        uploads.deembedded.s22[i] = s.s22;
    }
}

bool CLine::ApplyGatedResponseIsolation() {
    if (!calibration.gatedCalArmed) {
        return false;
    }
    const int n = std::max(sweep.numPoints, 0);
    const bool reverse = !options.forwardOnly;
    // Standards or data that do not cover the sweep would be read past their end: the data
    // are then left as measured rather than half normalised.
    bool covered = Covers(measured.s11, n) && Covers(measured.s21, n) &&
                   Covers(standards.plate.s21, n) && Covers(standards.empty.s21, n) &&
                   sweep.frequencyList.GetSize() >= n;
    if (options.model == STACK) {
        covered = covered &&
                  (!reverse || (Covers(measured.s22, n) && Covers(measured.s12, n) &&
                                Covers(standards.plate.s12, n) && Covers(standards.empty.s12, n)));
    } else {
        covered = covered && Covers(standards.plate.s11, n) && Covers(standards.empty.s11, n) &&
                  (!reverse || (Covers(measured.s22, n) && Covers(measured.s12, n) &&
                                Covers(standards.plate.s12, n) && Covers(standards.empty.s12, n) &&
                                Covers(standards.plate.s22, n) && Covers(standards.empty.s22, n)));
    }
    if (!covered) {
        return false;
    }
    const double fc = holder.GetCutoffFrequencyHz();
    const double plate = -holder.GetHolderLengthM();
    if (options.model == STACK) {
        // Both stack measurements are transmissions, S11 and S22 included.
        Normalise(measured.s11, standards.plate.s21, standards.empty.s21, n);
        Normalise(measured.s21, standards.plate.s21, standards.empty.s21, n);
        if (reverse) {
            Normalise(measured.s22, standards.plate.s21, standards.empty.s21, n);
            Normalise(measured.s12, standards.plate.s12, standards.empty.s12, n);
        }
        models::RotateReferencePlane(constants, measured.s11, measured.s11, plate, fc,
                                     sweep.frequencyList, n);
        models::RotateReferencePlane(constants, measured.s21, measured.s21, plate, fc,
                                     sweep.frequencyList, n);
        if (reverse) {
            models::RotateReferencePlane(constants, measured.s22, measured.s22, plate, fc,
                                         sweep.frequencyList, n);
            models::RotateReferencePlane(constants, measured.s12, measured.s12, plate, fc,
                                         sweep.frequencyList, n);
        }
        return true;
    }
    // Reflection: empty fixture 0, plate -1. Transmission: plate 0, empty fixture 1.
    NormaliseReflection(measured.s11, standards.empty.s11, standards.plate.s11, n);
    Normalise(measured.s21, standards.plate.s21, standards.empty.s21, n);
    if (reverse) {
        Normalise(measured.s12, standards.plate.s12, standards.empty.s12, n);
        NormaliseReflection(measured.s22, standards.empty.s22, standards.plate.s22, n);
    }
    models::RotateReferencePlane(constants, measured.s21, measured.s21, plate, fc,
                                 sweep.frequencyList, n);
    if (reverse) {
        models::RotateReferencePlane(constants, measured.s12, measured.s12, plate, fc,
                                     sweep.frequencyList, n);
    }
    return true;
}

void CLine::MarkGateDistortedPoints() {
    const int n = std::max(sweep.numPoints, 0);
    gateDistorted.assign(static_cast<std::size_t>(n), false);
    // Every array the models read: a point any of them has distorted is not the sample's.
    const bool reverse = !options.forwardOnly;
    for (const CData* a : {&measured.s11, &measured.s21, &measured.s12, &measured.s22}) {
        if (a->GetSize() < n || (!reverse && (a == &measured.s12 || a == &measured.s22))) {
            continue; // a direction not measured, or not normalised
        }
        const std::vector<bool> distorted = models::GateDistortedPoints(
            *a, sweep.frequencyList, calibration.gateSpan, models::kMaterialEdgeWidthTimesSpan);
        for (std::size_t i = 0; i < distorted.size() && i < gateDistorted.size(); ++i) {
            gateDistorted[i] = gateDistorted[i] || distorted[i];
        }
    }
}

void CLine::CopyMeasuredToRaw() {
    const std::pair<CData*, const CData*> pairs[] = {{&uploads.raw.s11, &measured.s11},
                                                     {&uploads.raw.s21, &measured.s21},
                                                     {&uploads.raw.s12, &measured.s12},
                                                     {&uploads.raw.s22, &measured.s22}};
    for (const auto& [raw, source] : pairs) {
        if (sweep.numPoints != raw->GetSize() || sweep.numPoints != measured.s11.GetSize() ||
            source->GetSize() < sweep.numPoints) {
            continue;
        }
        for (int i = 0; i < sweep.numPoints; ++i) {
            (*raw)[i] = (*source)[i];
        }
    }
}

void CLine::ComputeRotatedSParameters() {
    for (CData* a : {&uploads.raw.s11, &uploads.raw.s21, &uploads.raw.s12, &uploads.raw.s22,
                     &uploads.rotated.s11, &uploads.rotated.s21, &uploads.rotated.s12,
                     &uploads.rotated.s22, &uploads.deembedded.s11, &uploads.deembedded.s21,
                     &uploads.deembedded.s12, &uploads.deembedded.s22, &uploads.shortBackedData,
                     &uploads.arbSampleBackingData, &uploads.arbBackingData,
                     &uploads.stackSampleBackingData, &uploads.stackSampleBackingDielectricData,
                     &uploads.singleThicknessData, &uploads.doubleThicknessData}) {
        a->RemoveAll();
    }
    if (options.measuredModel != options.model || hasMeasurement == 0) {
        return;
    }
    const int n = sweep.numPoints;
    auto copyIfWhole = [n](CData& to, const CData& from) {
        if (from.GetSize() == n) {
            to.Copy(from);
        }
    };
    switch (options.model) {
    case SHORT_BACKED:
        copyIfWhole(uploads.shortBackedData, measured.s11);
        return;
    case ARB_BACKED:
        copyIfWhole(uploads.arbSampleBackingData, measured.s11);
        copyIfWhole(uploads.arbBackingData, measured.s22);
        return;
    case TWO_THICKNESS:
        copyIfWhole(uploads.singleThicknessData, measured.s11);
        copyIfWhole(uploads.doubleThicknessData, measured.s22);
        return;
    case STACK:
        copyIfWhole(uploads.stackSampleBackingData, measured.s11);
        copyIfWhole(uploads.stackSampleBackingDielectricData, measured.s21);
        return;
    case NRW:
    case NIST:
    case FAST:
    case POLY_UE:
    case HT_LOW_LOSS:
        break;
    default: // the transmission polynomial fit has nothing to upload
        return;
    }
    const bool forwardHardware = Host().ForwardOnlyHardware();
    if (n <= 0 || measured.s11.GetSize() != n || measured.s21.GetSize() != n ||
        sweep.frequencyList.GetSize() < n) {
        return;
    }
    if (!forwardHardware && (measured.s12.GetSize() != n || measured.s22.GetSize() != n)) {
        return;
    }
    const bool withDeembed = corrections.deembed != 0 && !forwardHardware;
    uploads.raw.s11.SetSize(n);
    uploads.raw.s21.SetSize(n);
    uploads.rotated.s11.SetSize(n);
    uploads.rotated.s21.SetSize(n);
    if (!forwardHardware) {
        if (withDeembed) {
            uploads.deembedded.s11.SetSize(n);
            uploads.deembedded.s21.SetSize(n);
            uploads.deembedded.s12.SetSize(n);
            uploads.deembedded.s22.SetSize(n);
        }
        uploads.rotated.s12.SetSize(n);
        uploads.rotated.s22.SetSize(n);
        uploads.raw.s12.SetSize(n);
        uploads.raw.s22.SetSize(n);
    }
    CopyMeasuredToRaw();
    const double fc = holder.GetCutoffFrequencyHz();
    const double holderM = holder.GetHolderLengthM();
    const double thickness = holder.GetSampleThicknessM();
    const double distance = holder.GetDistanceToSampleM();
    models::RotateReferencePlane(constants, uploads.raw.s11, uploads.rotated.s11, 2.0 * distance,
                                 fc, sweep.frequencyList, n);
    if (forwardHardware) {
        models::RotateReferencePlane(constants, uploads.raw.s21, uploads.rotated.s21,
                                     holderM - thickness, fc, sweep.frequencyList, n);
        return;
    }
    const double t1 = withDeembed ? holder.GetPort1ThicknessM() : 0.0;
    const double t2 = withDeembed ? holder.GetPort2ThicknessM() : 0.0;
    const double s = holderM - thickness - t1 - t2;
    const double r = 2.0 * (holderM - thickness - distance - t1 - t2);
    models::RotateReferencePlane(constants, uploads.raw.s21, uploads.rotated.s21, s, fc,
                                 sweep.frequencyList, n);
    models::RotateReferencePlane(constants, uploads.raw.s12, uploads.rotated.s12, s, fc,
                                 sweep.frequencyList, n);
    models::RotateReferencePlane(constants, uploads.raw.s22, uploads.rotated.s22, r, fc,
                                 sweep.frequencyList, n);
    if (withDeembed) {
        DeembedRotatedArrays();
    }
}
