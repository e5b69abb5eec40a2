// De-embedding of the port sections, the gated response/isolation normalisation and the
// rotated S-parameter sets that are uploaded and shown.

#include "app/document/TamrixDoc.h"
#include "engine/line/Line.h"

#include <algorithm>

namespace {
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
        const CComplex s11 = line.ComputeSlabS11(thickness, fc, f, eps, mu);
        const CComplex s21 = line.ComputeSlabS21(thickness, fc, f, eps, mu);
        line.InvertTwoPort(s11, s21, s21, s11, out.s11, out.s21, out.s12, out.s22);
    };
    invert(line.GetPort1ThicknessM(), CComplex(line.port1EpsReal, -line.port1EpsImag), inv.port1);
    invert(line.GetPort2ThicknessM(), CComplex(line.port2EpsReal, -line.port2EpsImag), inv.port2);
    return inv;
}

TwoPort Deembed(const CLine& line, const SectionInverses& inv, TwoPort s) {
    const TwoPort& a = inv.port1;
    const TwoPort& b = inv.port2;
    line.CascadeTwoPorts(a.s11, a.s21, a.s12, a.s22, s.s11, s.s21, s.s12, s.s22, s.s11, s.s21,
                         s.s12, s.s22);
    line.CascadeTwoPorts(s.s11, s.s21, s.s12, s.s22, b.s11, b.s21, b.s12, b.s22, s.s11, s.s21,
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
    const double fc = GetCutoffFrequencyHz();
    const int n = std::min({measuredS11.GetSize(), workingS11.GetSize(), workingS21.GetSize(),
                            workingS12.GetSize(), workingS22.GetSize(), frequencyList.GetSize()});
    for (int i = 0; i < n; ++i) {
        const TwoPort s = Deembed(*this, Inverses(*this, frequencyList[i], fc),
                                  {workingS11[i], workingS21[i], workingS12[i], workingS22[i]});
        workingS11[i] = s.s11;
        workingS21[i] = s.s21;
        workingS12[i] = s.s12;
        workingS22[i] = s.s22;
    }
}

void CLine::DeembedRotatedArrays() {
    const double fc = GetCutoffFrequencyHz();
    const int n = std::min({numPoints, rotatedS11.GetSize(), rotatedS21.GetSize(),
                            rotatedS12.GetSize(), rotatedS22.GetSize(), frequencyList.GetSize()});
    for (CData* out : {&deembeddedS11, &deembeddedS21, &deembeddedS12, &deembeddedS22}) {
        if (out->GetSize() < n) {
            out->SetSize(n);
        }
    }
    for (int i = 0; i < n; ++i) {
        const TwoPort s = Deembed(*this, Inverses(*this, frequencyList[i], fc),
                                  {rotatedS11[i], rotatedS21[i], rotatedS12[i], rotatedS22[i]});
        deembeddedS11[i] = s.s11;
        deembeddedS21[i] = s.s21;
        deembeddedS12[i] = s.s12;
        deembeddedS22[i] = s.s22;
    }
}

void CLine::ApplyGatedResponseIsolation() {
    if (!gatedCalArmed) {
        return;
    }
    const int n = std::max(numPoints, 0);
    const bool reverse = !forwardOnly;
    // Standards or data that do not cover the sweep would be read past their end: the data
    // are then left as measured rather than half normalised.
    bool covered = Covers(measuredS11, n) && Covers(measuredS21, n) && Covers(plateS21, n) &&
                   Covers(emptyS21, n) && frequencyList.GetSize() >= n;
    if (model == STACK) {
        covered = covered && (!reverse || (Covers(measuredS22, n) && Covers(measuredS12, n) &&
                                           Covers(plateS12, n) && Covers(emptyS12, n)));
    } else {
        covered =
            covered && Covers(plateS11, n) && Covers(emptyS11, n) &&
            (!reverse || (Covers(measuredS22, n) && Covers(measuredS12, n) && Covers(plateS12, n) &&
                          Covers(emptyS12, n) && Covers(plateS22, n) && Covers(emptyS22, n)));
    }
    if (!covered) {
        return;
    }
    const double fc = GetCutoffFrequencyHz();
    const double plate = -GetHolderLengthM();
    if (model == STACK) {
        // Both stack measurements are transmissions, S11 and S22 included.
        Normalise(measuredS11, plateS21, emptyS21, n);
        Normalise(measuredS21, plateS21, emptyS21, n);
        if (reverse) {
            Normalise(measuredS22, plateS21, emptyS21, n);
            Normalise(measuredS12, plateS12, emptyS12, n);
        }
        RotateReferencePlane(measuredS11, measuredS11, plate, fc, frequencyList, n);
        RotateReferencePlane(measuredS21, measuredS21, plate, fc, frequencyList, n);
        if (reverse) {
            RotateReferencePlane(measuredS22, measuredS22, plate, fc, frequencyList, n);
            RotateReferencePlane(measuredS12, measuredS12, plate, fc, frequencyList, n);
        }
        return;
    }
    // Reflection: empty fixture 0, plate -1. Transmission: plate 0, empty fixture 1.
    NormaliseReflection(measuredS11, emptyS11, plateS11, n);
    Normalise(measuredS21, plateS21, emptyS21, n);
    if (reverse) {
        Normalise(measuredS12, plateS12, emptyS12, n);
        NormaliseReflection(measuredS22, emptyS22, plateS22, n);
    }
    RotateReferencePlane(measuredS21, measuredS21, plate, fc, frequencyList, n);
    if (reverse) {
        RotateReferencePlane(measuredS12, measuredS12, plate, fc, frequencyList, n);
    }
}

void CLine::CopyMeasuredToRaw() {
    const std::pair<CData*, const CData*> pairs[] = {{&rawS11, &measuredS11},
                                                     {&rawS21, &measuredS21},
                                                     {&rawS12, &measuredS12},
                                                     {&rawS22, &measuredS22}};
    for (const auto& [raw, measured] : pairs) {
        if (numPoints != raw->GetSize() || numPoints != measuredS11.GetSize() ||
            measured->GetSize() < numPoints) {
            continue;
        }
        for (int i = 0; i < numPoints; ++i) {
            (*raw)[i] = (*measured)[i];
        }
    }
}

void CLine::ComputeRotatedSParameters() {
    for (CData* a :
         {&rawS11, &rawS21, &rawS12, &rawS22, &rotatedS11, &rotatedS21, &rotatedS12, &rotatedS22,
          &deembeddedS11, &deembeddedS21, &deembeddedS12, &deembeddedS22, &shortBackedData,
          &arbSampleBackingData, &arbBackingData, &stackSampleBackingData,
          &stackSampleBackingDielectricData, &singleThicknessData, &doubleThicknessData}) {
        a->RemoveAll();
    }
    if (measuredModel != model || hasMeasurement == 0) {
        return;
    }
    const int n = numPoints;
    auto copyIfWhole = [n](CData& to, const CData& from) {
        if (from.GetSize() == n) {
            to.Copy(from);
        }
    };
    switch (model) {
    case SHORT_BACKED:
        copyIfWhole(shortBackedData, measuredS11);
        return;
    case ARB_BACKED:
        copyIfWhole(arbSampleBackingData, measuredS11);
        copyIfWhole(arbBackingData, measuredS22);
        return;
    case TWO_THICKNESS:
        copyIfWhole(singleThicknessData, measuredS11);
        copyIfWhole(doubleThicknessData, measuredS22);
        return;
    case STACK:
        copyIfWhole(stackSampleBackingData, measuredS11);
        copyIfWhole(stackSampleBackingDielectricData, measuredS21);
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
    const bool forwardHardware = document && document->forwardOnlyHardware;
    if (n <= 0 || measuredS11.GetSize() != n || measuredS21.GetSize() != n ||
        frequencyList.GetSize() < n) {
        return;
    }
    if (!forwardHardware && (measuredS12.GetSize() != n || measuredS22.GetSize() != n)) {
        return;
    }
    const bool withDeembed = deembed != 0 && !forwardHardware;
    rawS11.SetSize(n);
    rawS21.SetSize(n);
    rotatedS11.SetSize(n);
    rotatedS21.SetSize(n);
    if (!forwardHardware) {
        if (withDeembed) {
            deembeddedS11.SetSize(n);
            deembeddedS21.SetSize(n);
            deembeddedS12.SetSize(n);
            deembeddedS22.SetSize(n);
        }
        rotatedS12.SetSize(n);
        rotatedS22.SetSize(n);
        rawS12.SetSize(n);
        rawS22.SetSize(n);
    }
    CopyMeasuredToRaw();
    const double fc = GetCutoffFrequencyHz();
    const double holder = GetHolderLengthM();
    const double thickness = GetSampleThicknessM();
    const double distance = GetDistanceToSampleM();
    RotateReferencePlane(rawS11, rotatedS11, 2.0 * distance, fc, frequencyList, n);
    if (forwardHardware) {
        RotateReferencePlane(rawS21, rotatedS21, holder - thickness, fc, frequencyList, n);
        return;
    }
    const double t1 = withDeembed ? GetPort1ThicknessM() : 0.0;
    const double t2 = withDeembed ? GetPort2ThicknessM() : 0.0;
    const double s = holder - thickness - t1 - t2;
    const double r = 2.0 * (holder - thickness - distance - t1 - t2);
    RotateReferencePlane(rawS21, rotatedS21, s, fc, frequencyList, n);
    RotateReferencePlane(rawS12, rotatedS12, s, fc, frequencyList, n);
    RotateReferencePlane(rawS22, rotatedS22, r, fc, frequencyList, n);
    if (withDeembed) {
        DeembedRotatedArrays();
    }
}
