// The calculation drivers: the averaged, forward and reverse calculations of a channel, each
// preparing the S-parameters, running the selected model and its air-gap correction, and
// storing the result in one of the document's legacy result slots.

#include "chart/results/MyTrace.h"
#include "engine/line/Line.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
namespace op = velloran::op;

constexpr int kHolderPage = 3;
constexpr double kFailedMark = 9999.0;
constexpr double kQuarterTurn = 0.7853981633974475; // pi/4
constexpr const char* kCaption = "Lumex";
constexpr const char* kCutoffMessageAverage =
    "The cutoff frequency must be less than the start frequency.";
constexpr const char* kCutoffMessageDirection =
    "The cutoff frequency must be less than the strat frequency.";
constexpr const char* kDeembedRefused =
    "De-embedding is not allowed with this model.  See the 'Sample Holder' and 'Measurement "
    "Model' tabs in the 'Define measurement...' menu.";
constexpr const char* kShortDataMessage =
    "The measured data do not hold a point for every frequency of the sweep.";

enum class Direction { Average, Forward, Reverse };

// The measured arrays as the drivers read them: numPoints points each, zeros where a
// direction was not measured, so that no model reads past what was measured.
struct Measured {
    CData s11, s21, s12, s22;
};

CData Padded(const CData& source, int n) {
    CData out;
    out.SetSize(n);
    const int m = std::min(n, source.GetSize());
    for (int i = 0; i < m; ++i) {
        out[i] = source[i];
    }
    return out;
}

CData Constant(int n, CComplex value) {
    CData out;
    out.SetSize(n);
    for (int i = 0; i < n; ++i) {
        out[i] = value;
    }
    return out;
}

void Zeros(CData& a, int n) {
    a.RemoveAll();
    a.SetSize(n);
}

bool IsMarked(const CComplex& z) {
    return z.re == kFailedMark;
}

// Which measured arrays a driver reads for a model: S11, S21, S12, S22.
struct Needs {
    bool s11, s21, s12, s22;
};

Needs NeededArrays(int model, Direction direction) {
    switch (model) {
    case SHORT_BACKED:
        return {true, false, false, false};
    case ARB_BACKED:
    case TWO_THICKNESS:
        return {true, false, false, true};
    default:
        break;
    }
    switch (direction) {
    case Direction::Forward:
        return {true, true, false, false};
    case Direction::Reverse:
        return {false, false, true, true};
    default:
        return {true, true, true, true};
    }
}

// Both reflection copies, their position adjusted when asked, averaged with the
// transmissions into the reflection and transmission inputs.
void CombineDirections(CLine& line, CData& reflection, CData& transmission, CData& transmission2,
                       CData& reflection2, double fc, int n, bool adjust) {
    reflection = Padded(line.working.s11, n);
    transmission = Padded(line.working.s21, n);
    transmission2 = Padded(line.working.s12, n);
    reflection2 = Padded(line.working.s22, n);
    if (adjust && line.corrections.adjustDistance) {
        line.AdjustSamplePosition(reflection, reflection2, line.sweep.frequencyList, fc, n);
    }
    for (int i = 0; i < n; ++i) {
        reflection[i] = CComplex::PolarMean(reflection[i], reflection2[i]);
        transmission[i] = CComplex::PolarMean(transmission[i], transmission2[i]);
        line.working.s11[i] = reflection[i];
        line.working.s21[i] = transmission[i];
    }
}

class Driver {
public:
    Driver(CLine& line, Direction direction, int slotIndex)
        : line_(line), direction_(direction), slotIndex_(slotIndex) {}

    bool Run();

private:
    bool Accepts();
    void RunModel();
    void PrepareAsNrw();
    void RunPointModel(int model);
    void RunTwoThickness();
    void RunStack();
    void GapFull();
    void GapPermittivity();
    void StoreUnitPermeability();
    void Close();

    CData& Reflection() {
        return direction_ == Direction::Reverse ? line_.working.s22 : line_.working.s11;
    }
    CData& Transmission() {
        return direction_ == Direction::Reverse ? line_.working.s12 : line_.working.s21;
    }
    CData& FittedReflection() {
        switch (direction_) {
        case Direction::Forward:
            return line_.results.fittedReflectionForward;
        case Direction::Reverse:
            return line_.results.fittedReflectionReverse;
        default:
            return line_.results.fittedReflection;
        }
    }
    CData& FittedTransmission() {
        switch (direction_) {
        case Direction::Forward:
            return line_.results.fittedTransmissionForward;
        case Direction::Reverse:
            return line_.results.fittedTransmissionReverse;
        default:
            return line_.results.fittedTransmission;
        }
    }

    CLine& line_;
    Direction direction_;
    int slotIndex_;
    CMyTrace scratch_;
    CMyTrace* slot_ = nullptr;
    Measured m_;
    int n_ = 0;
    double fc_ = 0.0;
    double d_ = 0.0;
    bool computed_ = false;     // a model filled the slot in this run
    bool recomputeSet_ = false; // models 0, 1, 2, 7 and 8 give the solved material's S-parameters
    // The local inputs of one run.
    CData reflection_, transmission_, transmission2_, reflection2_;
};

bool Driver::Accepts() {
    fc_ = line_.holder.GetCutoffFrequencyHz();
    const double start = line_.sweep.startFrequency * GetFrequencyFactor(line_.sweep.startUnit);
    if (fc_ > start) {
        op::Current().MessageBox(direction_ == Direction::Average ? kCutoffMessageAverage
                                                                  : kCutoffMessageDirection,
                                 kCaption, op::kOk);
        line_.ShowSetupSheet(kHolderPage);
        return false;
    }
    if (slotIndex_ < 0 || slotIndex_ > 3) {
        return false;
    }
    n_ = line_.sweep.numPoints;
    if (n_ < 1) {
        return false; // a sweep without points has nothing to calculate
    }
    // Data shorter than the sweep are refused before anything changes.
    const Needs needs = NeededArrays(line_.options.model, direction_);
    const bool modelKnown = line_.options.model >= 0 && line_.options.model < kCalcModelCount;
    const bool shortData = line_.sweep.frequencyList.GetSize() < n_ ||
                           (needs.s11 && line_.measured.s11.GetSize() < n_) ||
                           (needs.s21 && line_.measured.s21.GetSize() < n_) ||
                           (needs.s12 && line_.measured.s12.GetSize() < n_) ||
                           (needs.s22 && line_.measured.s22.GetSize() < n_);
    if (modelKnown && shortData) {
        op::Current().MessageBox(kShortDataMessage, kCaption, op::kOk);
        return false;
    }
    return true;
}

bool Driver::Run() {
    if (!Accepts()) {
        return false;
    }
    slot_ = line_.Host().ResultSlot(slotIndex_);
    if (slot_ == nullptr) {
        slot_ = &scratch_;
    }
    d_ = line_.holder.GetSampleThicknessM();
    for (CData* w :
         {&line_.working.s11, &line_.working.s21, &line_.working.s12, &line_.working.s22}) {
        w->SetSize(n_);
    }
    m_.s11 = Padded(line_.measured.s11, n_);
    m_.s21 = Padded(line_.measured.s21, n_);
    m_.s12 = Padded(line_.measured.s12, n_);
    m_.s22 = Padded(line_.measured.s22, n_);
    op::WaitCursor wait;
    RunModel();
    Close();
    return true;
}

void Driver::PrepareAsNrw() {
    line_.PrepareSParameters(m_.s11, m_.s21, m_.s12, m_.s22, line_.working.s11, line_.working.s21,
                             line_.working.s12, line_.working.s22);
    if (line_.corrections.deembed) {
        line_.DeembedWorkingArrays();
    }
    if (direction_ == Direction::Average) {
        CombineDirections(line_, reflection_, transmission_, transmission2_, reflection2_, fc_, n_,
                          true);
    } else {
        reflection_ = Padded(Reflection(), n_);
        transmission_ = Padded(Transmission(), n_);
    }
}

void Driver::GapFull() {
    if (line_.corrections.airGapCorrection) {
        line_.CorrectAirGap(
            slot_->eArray, slot_->uArray, fc_, n_, line_.holder.GetConductorInnerDiameterM(),
            line_.holder.GetConductorOuterDiameterM(), line_.holder.GetWaveguideWidthM(),
            line_.holder.GetSampleInnerDiameterM(), line_.holder.GetSampleOuterDiameterM(),
            line_.holder.GetSampleWidthM());
    }
}

void Driver::GapPermittivity() {
    if (line_.corrections.airGapCorrection) {
        line_.CorrectAirGapPermittivity(
            slot_->eArray, fc_, n_, line_.holder.GetConductorInnerDiameterM(),
            line_.holder.GetConductorOuterDiameterM(), line_.holder.GetWaveguideWidthM(),
            line_.holder.GetSampleInnerDiameterM(), line_.holder.GetSampleOuterDiameterM(),
            line_.holder.GetSampleWidthM());
    }
}

void Driver::StoreUnitPermeability() {
    slot_->uArray = Constant(n_, CComplex(1.0, 0.0));
}

// Models 0, 7, 8 and 9 in every direction.
void Driver::RunPointModel(int model) {
    if (model != NRW) {
        line_.options.fitPermeability = model == POLY_UE;
    }
    PrepareAsNrw();
    Zeros(slot_->eArray, n_);
    Zeros(slot_->uArray, n_);
    switch (model) {
    case NRW:
        line_.CalculateNrwModel(reflection_, transmission_, slot_->eArray, slot_->uArray, d_, fc_,
                                line_.sweep.frequencyList, n_);
        break;
    case POLY_UE:
    case POLY_E:
        line_.CalculatePolynomialModel(reflection_, transmission_, slot_->eArray, slot_->uArray, d_,
                                       fc_, line_.sweep.frequencyList, n_, FittedReflection(),
                                       FittedTransmission());
        break;
    default:
        line_.CalculateHtModel(reflection_, transmission_, slot_->eArray, slot_->uArray, d_, fc_,
                               line_.sweep.frequencyList, n_);
        break;
    }
    GapFull();
    computed_ = true;
    recomputeSet_ = model != HT_LOW_LOSS;
}

void Driver::RunModel() {
    const int model = line_.options.model;
    const bool corrugated = line_.holder.IsCorrugatedWaveguideHolder();
    const double distance = corrugated ? 0.0 : line_.holder.GetDistanceToSampleM();
    if (model < 0 || model >= kCalcModelCount) {
        return;
    }
    if (direction_ != Direction::Average &&
        (model == NIST || model == SHORT_BACKED || model == ARB_BACKED || model == TWO_THICKNESS)) {
        return; // one direction alone cannot serve these models
    }
    switch (model) {
    case NRW:
    case POLY_UE:
    case POLY_E:
    case HT_LOW_LOSS:
        RunPointModel(model);
        return;
    case NIST:
        if (line_.corrections.deembed) {
            op::Current().MessageBox(kDeembedRefused, kCaption, op::kOk);
            return;
        }
        line_.working.s11.Copy(m_.s11);
        line_.working.s21.Copy(m_.s21);
        line_.working.s12.Copy(m_.s12);
        line_.working.s22.Copy(m_.s22);
        Zeros(slot_->eArray, n_);
        line_.CalculatePrecisionModel(m_.s11, m_.s21, m_.s12, m_.s22, slot_->eArray, d_, fc_,
                                      line_.sweep.frequencyList, n_);
        StoreUnitPermeability();
        GapPermittivity();
        computed_ = true;
        recomputeSet_ = true;
        return;
    case FAST: {
        line_.PrepareSParameters(m_.s11, m_.s21, m_.s12, m_.s22, line_.working.s11,
                                 line_.working.s21, line_.working.s12, line_.working.s22);
        if (direction_ == Direction::Average) {
            CombineDirections(line_, reflection_, transmission_, transmission2_, reflection2_, fc_,
                              n_, true);
        } else if (direction_ == Direction::Reverse) {
            line_.working.s11.Copy(line_.working.s22);
            line_.working.s21.Copy(line_.working.s12);
        }
        if (direction_ != Direction::Average) {
            reflection_ = Padded(line_.working.s11, n_);
            transmission_ = Padded(line_.working.s21, n_);
        }
        Zeros(slot_->eArray, n_);
        Zeros(slot_->uArray, n_);
        if (line_.corrections.deembed) {
            line_.CalculateFastModelDeembedded(reflection_, transmission_, slot_->eArray,
                                               slot_->uArray, d_, fc_, line_.sweep.frequencyList,
                                               n_);
        } else {
            line_.CalculateFastModel(reflection_, transmission_, slot_->eArray, slot_->uArray, d_,
                                     fc_, line_.sweep.frequencyList, n_);
        }
        GapPermittivity();
        computed_ = true;
        recomputeSet_ = true;
        return;
    }
    case SHORT_BACKED:
        reflection_ = Padded(m_.s11, n_);
        line_.RotateReferencePlane(m_.s11, reflection_, 2.0 * distance, fc_,
                                   line_.sweep.frequencyList, n_);
        line_.working.s11.Copy(reflection_);
        Zeros(slot_->eArray, n_);
        line_.CalculateReflectionOnly(reflection_, Constant(n_, CComplex(-1.0, 0.0)), slot_->eArray,
                                      d_, fc_, line_.sweep.frequencyList, n_);
        StoreUnitPermeability();
        GapPermittivity();
        computed_ = true;
        return;
    case ARB_BACKED: {
        // The backing plane lies behind the sample in every holder.
        const double backing = 2.0 * (line_.holder.GetDistanceToSampleM() + d_);
        reflection_ = Padded(m_.s11, n_);
        reflection2_ = Padded(m_.s22, n_);
        line_.RotateReferencePlane(m_.s11, reflection_, 2.0 * line_.holder.GetDistanceToSampleM(),
                                   fc_, line_.sweep.frequencyList, n_);
        line_.RotateReferencePlane(m_.s22, reflection2_, backing, fc_, line_.sweep.frequencyList,
                                   n_);
        line_.working.s11.Copy(reflection_);
        line_.working.s22.Copy(reflection2_);
        Zeros(slot_->eArray, n_);
        line_.CalculateReflectionOnly(reflection_, reflection2_, slot_->eArray, d_, fc_,
                                      line_.sweep.frequencyList, n_);
        StoreUnitPermeability();
        GapPermittivity();
        computed_ = true;
        return;
    }
    case TWO_THICKNESS:
        RunTwoThickness();
        return;
    case STACK:
        RunStack();
        return;
    default:
        return;
    }
}

void Driver::RunTwoThickness() {
    const int keptVerify = line_.options.verifyEstimate;
    const bool corrugated = line_.holder.IsCorrugatedWaveguideHolder();
    const double holder = line_.holder.GetHolderLengthM();
    const double single = corrugated ? 0.0 : 2.0 * (holder - d_);
    const double twice = corrugated ? 0.0 : 2.0 * (holder - 2.0 * d_);
    CData a = Padded(m_.s11, n_);
    CData b = Padded(m_.s22, n_);
    line_.RotateReferencePlane(m_.s11, a, single, fc_, line_.sweep.frequencyList, n_);
    line_.RotateReferencePlane(m_.s22, b, twice, fc_, line_.sweep.frequencyList, n_);
    line_.working.s11.Copy(a);
    line_.working.s22.Copy(b);
    reflection_ = Padded(a, n_);
    transmission_ = Padded(a, n_);
    const CComplex one(1.0, 0.0);
    CComplex previous;
    for (int i = 0; i < n_; ++i) {
        const CComplex ai = a[i];
        const CComplex bi = b[i];
        const CComplex a2 = CComplex::Mul(ai, ai);
        const CComplex s11 = CComplex::Div(
            CComplex::Add(a2, bi),
            CComplex::Sub(CComplex::Add(CComplex::Add(one, CComplex::Mul(ai, bi)), ai), a2));
        const CComplex s21 =
            CComplex::Sqrt(CComplex::Mul(CComplex::Sub(s11, ai), CComplex::Add(one, s11)));
        const CComplex negated(-s21.re, -s21.im);
        CComplex chosen = s21;
        if (i == 0) {
            // The root's sign at the first point: the solution nearer the estimate.
            CData r1, t1, e1, u1, t2, e2, u2;
            r1.Add(s11);
            t1.Add(s21);
            t2.Add(negated);
            e1.SetSize(1);
            u1.SetSize(1);
            e2.SetSize(1);
            u2.SetSize(1);
            line_.InvertSlabSParameters(r1, t1, e1, u1, d_, fc_, line_.sweep.frequencyList, 1);
            line_.InvertSlabSParameters(r1, t2, e2, u2, d_, fc_, line_.sweep.frequencyList, 1);
            line_.options.verifyEstimate = 0;
            const CComplex estimate(line_.estimate.estimateEpsReal, line_.estimate.estimateEpsImag);
            if (CComplex::Abs(CComplex::Sub(e2[0], estimate)) <
                CComplex::Abs(CComplex::Sub(e1[0], estimate))) {
                chosen = negated;
            }
        } else if (!(std::abs(CComplex::Arg(CComplex::Div(previous, s21))) < kQuarterTurn)) {
            chosen = negated;
        }
        previous = chosen;
        reflection_[i] = s11;
        transmission_[i] = chosen;
    }
    Zeros(slot_->eArray, n_);
    Zeros(slot_->uArray, n_);
    line_.InvertSlabSParameters(reflection_, transmission_, slot_->eArray, slot_->uArray, d_, fc_,
                                line_.sweep.frequencyList, n_);
    line_.options.verifyEstimate = keptVerify;
    GapFull();
    computed_ = true;
}

void Driver::RunStack() {
    const bool corrugated = line_.holder.IsCorrugatedWaveguideHolder();
    const double holder = line_.holder.GetHolderLengthM();
    const double reflectionLength =
        corrugated ? 0.0 : holder - line_.holder.GetSampleAndBackingThicknessM();
    const double transmissionLength = corrugated ? 0.0 : holder - line_.holder.GetStackThicknessM();
    CData r11 = Padded(m_.s11, n_), r21 = Padded(m_.s21, n_), r12 = Padded(m_.s12, n_),
          r22 = Padded(m_.s22, n_);
    line_.RotateReferencePlane(m_.s11, r11, reflectionLength, fc_, line_.sweep.frequencyList, n_);
    line_.RotateReferencePlane(m_.s22, r22, reflectionLength, fc_, line_.sweep.frequencyList, n_);
    line_.RotateReferencePlane(m_.s21, r21, transmissionLength, fc_, line_.sweep.frequencyList, n_);
    line_.RotateReferencePlane(m_.s12, r12, transmissionLength, fc_, line_.sweep.frequencyList, n_);
    const double backingD = line_.holder.GetBackingThicknessM();
    const double dielectricD = line_.holder.GetDielectricThicknessM();
    const CComplex backingEps(line_.holder.backingEpsReal, -line_.holder.backingEpsImag);
    const CComplex dielectricEps(line_.holder.dielectricEpsReal, -line_.holder.dielectricEpsImag);
    reflection_ = Padded(r11, n_);
    transmission_ = Padded(r21, n_);
    for (int i = 0; i < n_; ++i) {
        CComplex m1 = r11[i];
        CComplex m2 = r21[i];
        if (direction_ == Direction::Average) {
            m1 = CComplex::PolarMean(r11[i], r22[i]);
            m2 = CComplex::PolarMean(r21[i], r12[i]);
        }
        line_.working.s11[i] = m1;
        line_.working.s21[i] = m2;
        if (direction_ == Direction::Reverse) {
            m1 = r22[i];
            m2 = r12[i];
        }
        line_.SolveStackSample(line_.sweep.frequencyList[i], backingD, backingEps, dielectricD,
                               dielectricEps, m1, m2, reflection_[i], transmission_[i]);
    }
    Zeros(slot_->eArray, n_);
    Zeros(slot_->uArray, n_);
    line_.InvertSlabSParameters(reflection_, transmission_, slot_->eArray, slot_->uArray, d_, fc_,
                                line_.sweep.frequencyList, n_);
    GapPermittivity();
    computed_ = true;
}

void Driver::Close() {
    CData* set[4];
    switch (direction_) {
    case Direction::Forward:
        set[0] = &line_.results.calcForward.s11, set[1] = &line_.results.calcForward.s21,
        set[2] = &line_.results.calcForward.s12, set[3] = &line_.results.calcForward.s22;
        break;
    case Direction::Reverse:
        set[0] = &line_.results.calcReverse.s11, set[1] = &line_.results.calcReverse.s21,
        set[2] = &line_.results.calcReverse.s12, set[3] = &line_.results.calcReverse.s22;
        break;
    default:
        set[0] = &line_.results.calc.s11, set[1] = &line_.results.calc.s21,
        set[2] = &line_.results.calc.s12, set[3] = &line_.results.calc.s22;
        break;
    }
    const int model = line_.options.model;
    if (model == NRW || model == FAST || (model >= STACK && model <= HT_LOW_LOSS)) {
        Zeros(line_.results.resultA, n_);
        Zeros(line_.results.resultB, n_);
    }
    if (!computed_) {
        // Nothing was solved in this run: the slot must not show an earlier result against
        // this sweep, nor the calculated set S-parameters of a material not solved now.
        for (CData* a : set) {
            a->RemoveAll();
        }
        slot_->eArray.RemoveAll();
        slot_->uArray.RemoveAll();
        slot_->frequencies.Copy(line_.sweep.frequencyList);
        slot_->hasData = false;
        slot_->shown = false;
        return;
    }
    if (recomputeSet_) {
        line_.RecomputeSlabSParameters(line_.sweep.frequencyList, slot_->eArray, slot_->uArray,
                                       *set[0], *set[1], *set[2], *set[3], n_);
    }
    slot_->hasData = true;
    slot_->shown = true;
    slot_->frequencies.Copy(line_.sweep.frequencyList);
}
} // namespace

bool CLine::Calculate() {
    estimate.estimateVerified = false;
    if (options.forwardOnly) {
        return CalculateForward(0);
    }
    if (!CalculateModel()) {
        return false;
    }
    if (!options.averageOnly) {
        return CalculateForward(1) && CalculateReverse();
    }
    return true;
}

bool CLine::CalculateModel() {
    return Driver(*this, Direction::Average, 0).Run();
}

bool CLine::CalculateForward(int slot) {
    return Driver(*this, Direction::Forward, slot).Run();
}

bool CLine::CalculateReverse() {
    return Driver(*this, Direction::Reverse, 2).Run();
}

void CLine::PrepareSParameters(const CData& s11, const CData& s21, const CData& s12,
                               const CData& s22, CData& out11, CData& out21, CData& out12,
                               CData& out22) const {
    const double fc = holder.GetCutoffFrequencyHz();
    double reflection = 0.0;
    double transmission = 0.0;
    double reflection2 = 0.0;
    if (!holder.IsCorrugatedWaveguideHolder()) {
        const double holderM = holder.GetHolderLengthM();
        const double d = holder.GetSampleThicknessM();
        const double distance = holder.GetDistanceToSampleM();
        const double t1 = corrections.deembed ? holder.GetPort1ThicknessM() : 0.0;
        const double t2 = corrections.deembed ? holder.GetPort2ThicknessM() : 0.0;
        reflection = 2.0 * distance;
        transmission = holderM - d - t1 - t2;
        reflection2 = 2.0 * (holderM - d - distance - t1 - t2);
    }
    const std::pair<const CData*, CData*> pairs[] = {
        {&s11, &out11}, {&s21, &out21}, {&s12, &out12}, {&s22, &out22}};
    const double lengths[] = {reflection, transmission, transmission, reflection2};
    for (int k = 0; k < 4; ++k) {
        const CData& source = *pairs[k].first;
        CData& out = *pairs[k].second;
        const int n = source.GetSize();
        if (&source != &out) {
            out.SetSize(n);
        }
        RotateReferencePlane(source, out, lengths[k], fc, sweep.frequencyList, n);
    }
}

void CLine::RecomputeSlabSParameters(const CFreqList& frequencies, const CData& permittivity,
                                     const CData& permeability, CData& s11, CData& s21, CData& s12,
                                     CData& s22, int count) const {
    const int n = std::max(count, 0);
    for (CData* a : {&s11, &s21, &s12, &s22}) {
        a->RemoveAll();
        a->SetSize(n);
    }
    const int m =
        std::min({n, frequencies.GetSize(), permittivity.GetSize(), permeability.GetSize()});
    const double d = holder.GetSampleThicknessM();
    const double fc = holder.GetCutoffFrequencyHz();
    for (int i = 0; i < m; ++i) {
        const CComplex e = permittivity[i];
        const CComplex u = permeability[i];
        if (IsMarked(e) || IsMarked(u)) {
            // No material was solved here, so there is no slab to compute.
            s11[i] = s21[i] = s12[i] = s22[i] = CComplex(kFailedMark, kFailedMark);
            continue;
        }
        const double f = frequencies[i];
        const CComplex eps(e.re, -e.im);
        const CComplex mu(u.re, -u.im);
        const CComplex r = ComputeSlabS11(d, fc, f, eps, mu);
        const CComplex t = ComputeSlabS21(d, fc, f, eps, mu);
        s11[i] = r;
        s21[i] = t;
        s12[i] = t;
        s22[i] = r;
    }
}

CComplex CLine::LayerPermeability(double /*frequency*/) const {
    return Make(1.0, 0.0);
}
