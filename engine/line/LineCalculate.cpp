// The calculation drivers: the averaged, forward and reverse calculations of a channel, each
// preparing the S-parameters, running the selected model and its air-gap correction, and
// storing the result in one of the host's result slots.

#include "chart/results/MyTrace.h"
#include "engine/line/Line.h"
#include "engine/models/Corrections.h"
#include "engine/models/FacePoints.h"
#include "engine/models/FastTransmission.h"
#include "engine/models/GateDistortion.h"
#include "engine/models/GateSmear.h"
#include "engine/models/HtModel.h"
#include "engine/models/Nrw.h"
#include "engine/models/ParallelFor.h"
#include "engine/models/Passivity.h"
#include "engine/models/PolynomialFit.h"
#include "engine/models/Precision.h"
#include "engine/models/ReferencePlane.h"
#include "engine/models/ReflectionOnly.h"
#include "engine/models/SlabSParameters.h"
#include "engine/models/Stack.h"
#include "engine/models/TwoThickness.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {
namespace op = velloran::op;
namespace models = velloran::engine;

// The page opened for the operator after a cutoff refusal.
constexpr int kHolderPage = 3;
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

// Selects more than the measured arrays: the cutoff message, the working arrays, the fitted curves
// and the calculated set all follow it, so the three runs of one calculation keep their results
// apart.
enum class Direction { Average, Forward, Reverse };

CData Padded(const CData& source, int n);

// The measured arrays as the drivers read them: numPoints points each, zeros where a
// direction was not measured, so that no model reads past what was measured. An array of
// exactly numPoints is read where it lies: the drivers read them before any model runs.
class Measured {
public:
    // A source of any other length is copied to exactly n points: with n = 201, an empty S12
    // becomes 201 zeros and a 401-point array gives its first 201. A source of the right length is
    // only pointed at, so it must not be resized while the views are in use.
    void Take(const CData* const (&sources)[4], int n) {
        for (int k = 0; k < 4; ++k) {
            if (sources[k]->GetSize() == n) {
                view_[k] = sources[k];
            } else {
                own_[k] = Padded(*sources[k], n);
                view_[k] = &own_[k];
            }
        }
    }
    const CData& s11() const { return *view_[0]; }
    const CData& s21() const { return *view_[1]; }
    const CData& s12() const { return *view_[2]; }
    const CData& s22() const { return *view_[3]; }

private:
    // Null until Take has run. A view may point into own_ of the same object, so a copied Measured
    // would refer to the arrays of the one it was copied from.
    const CData* view_[4] = {};
    CData own_[4];
};

// Always returns n points, cutting a longer source and filling a shorter one: 3 source points with
// n = 5 give those 3 and 2 zeros. The fill relies on SetSize making zero points.
CData Padded(const CData& source, int n) {
    CData out;
    out.SetSize(n);
    const int m = std::min(n, source.GetSize());
    // An empty source has nothing to copy, and its data pointer is then not used.
    if (m > 0) {
        std::copy_n(source.GetData(), m, out.GetData());
    }
    return out;
}

// Serves the models that need a fixed value at every point, such as a unit permeability or the
// reflection of a short.
CData Constant(int n, CComplex value) {
    CData out;
    out.SetSize(n);
    for (int i = 0; i < n; ++i) {
        out[i] = value;
    }
    return out;
}

// n zero points; an array that holds n points already keeps its storage.
void Zeros(CData& a, int n) {
    if (n > 0 && a.GetSize() == n) {
        std::fill(a.begin(), a.end(), CComplex());
        return;
    }
    // Emptied before it is sized, so that none of the old values survive in the part both sizes
    // share.
    a.RemoveAll();
    a.SetSize(n);
}

// A model's result over the driver's array: the result's points replace the first ones, the
// array grows to hold them and keeps what lies beyond.
void Overwrite(CData& to, const CData& from) {
    // With 10 points in the array and 4 in the result, the first 4 are replaced and the other 6
    // stay. The drivers zero the slot's arrays beforehand, so what stays there is zeros and not an
    // earlier result.
    if (to.GetSize() < from.GetSize()) {
        to.SetSize(from.GetSize());
    }
    if (from.GetSize() > 0) {
        std::copy_n(from.GetData(), from.GetSize(), to.GetData());
    }
}

// The same from a result that is not needed afterwards: one that covers the whole array
// becomes it instead of being copied.
void Overwrite(CData& to, CData&& from) {
    // Equal lengths count as covering, which is the usual case for a result with one value per
    // sweep point.
    if (from.GetSize() >= to.GetSize()) {
        to = std::move(from);
        return;
    }
    // A named rvalue reference is an lvalue, so this call picks the copying overload above and
    // does not recurse.
    Overwrite(to, from);
}

// The channel's fit window and report behind the fits' observer.
class ChannelFitReport : public models::FitObserver {
public:
    // Only a reference is kept, so the channel must outlive the report; RunPointModel makes one on
    // its stack for a single fit.
    explicit ChannelFitReport(CLine& line) : line_(line) {}
    void Progress(const std::string& text, const std::string& continueText, int range) override {
        line_.ShowFitProgress(text, continueText, 0, range);
    }
    void CloseProgress() override { line_.CloseFitProgress(); }
    void Statistics(const models::FitStatistics& s) override {
        // The maxima and averages put transmission first, the spreads put reflection first; the
        // order of the arguments must follow the channel's method.
        line_.ShowFitStatistics(s.order, s.model, s.maxTransmission, s.maxReflection,
                                s.averageTransmission, s.averageReflection, s.spreadReflection,
                                s.spreadTransmission);
    }

private:
    CLine& line_;
};

// Which measured arrays a driver reads for a model: S11, S21, S12, S22.
struct Needs {
    // The order matters: NeededArrays fills this by position, so S21 is second and S22 last.
    bool s11, s21, s12, s22;
};

// The model is looked at before the direction, because the backed and two-thickness models need
// the same reflections whatever the direction. The others take S11 and S21 forward, S12 and S22 in
// reverse, and all four for the average. A forward run thus accepts a channel whose S12 and S22
// were not measured.
Needs NeededArrays(int model, Direction direction) {
    switch (model) {
    case SHORT_BACKED:
        return {true, false, false, false};
    case ARB_BACKED:
    case TWO_THICKNESS:
        // Here S22 is a second reflection measurement, not the reverse side of a two-port sample.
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
// transmissions into the reflection and transmission inputs and into workingS11, workingS21.
void CombineDirections(CLine& line, CData& reflection, CData& transmission, double fc, int n) {
    // The working arrays are both source and target: S11 and S21 end up holding the averages,
    // while S12 and S22 keep their own readings.
    CData& w11 = line.working.s11;
    CData& w21 = line.working.s21;
    CData& w12 = line.working.s12;
    CData& w22 = line.working.s22;
    for (CData* w : {&w11, &w21, &w12, &w22}) {
        w->SetSize(n); // they hold the sweep's points already
    }
    // The adjustment moves copies of the reflections, not the working arrays.
    CData first, second;
    // These point at the working arrays, or at the adjusted copies when the position correction is
    // on; the loop below does not need to know which.
    const CData* r1 = &w11;
    const CData* r2 = &w22;
    if (line.corrections.adjustDistance) {
        first.Copy(w11);
        second.Copy(w22);
        models::AdjustSamplePosition(line.constants, first, second, line.sweep.frequencyList, fc,
                                     n);
        r1 = &first;
        r2 = &second;
    }
    reflection.SetSize(n);
    transmission.SetSize(n);
    CComplex* r = reflection.GetData();
    CComplex* t = transmission.GetData();
    const CComplex* a11 = r1->GetData();
    const CComplex* a22 = r2->GetData();
    const CComplex* a21 = w21.GetData();
    const CComplex* a12 = w12.GetData();
    CComplex* o11 = w11.GetData();
    CComplex* o21 = w21.GetData();
    // Without the adjustment the inputs a11 and a21 are the same memory as the outputs o11 and
    // o21. This works because each point is fully read before it is written and no point uses
    // another index, which also lets the workers share the arrays.
    models::ParallelFor(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            r[i] = CComplex::PolarMean(a11[i], a22[i]);
            t[i] = CComplex::PolarMean(a21[i], a12[i]);
            o11[i] = r[i];
            o21[i] = t[i];
        }
    });
}

// PrepareSParameters and CombineDirections in one pass, for the averaged run on measured
// arrays of n points with no sections to remove and no position to adjust: each point goes
// through the same operations, only once over the memory and on the workers at once. The
// combined reflection and transmission, the models' inputs, are workingS11 and workingS21.
void PrepareAndCombine(CLine& line, const Measured& m, double fc, int n) {
    // The lengths come from the same method PrepareSParameters uses, so both ways of preparing
    // move to the same faces.
    const CLine::FaceLengths faces = line.SampleFaceLengths();
    CData* outs[] = {&line.working.s11, &line.working.s21, &line.working.s12, &line.working.s22};
    // Sized before the raw pointers below are taken, since sizing may move an array's storage.
    for (CData* w : outs) {
        w->SetSize(n);
    }
    const double* f = line.sweep.frequencyList.GetData();
    const models::face_points::FaceLengths lengths{faces.reflection, faces.transmission,
                                                   faces.reflection2};
    const models::face_points::Measured measured{m.s11().GetData(), m.s21().GetData(),
                                                 m.s12().GetData(), m.s22().GetData()};
    const models::face_points::Combined out{line.working.s11.GetData(), line.working.s21.GetData(),
                                            line.working.s12.GetData(), line.working.s22.GetData()};
    const models::LineConstants& constants = line.constants;
    // Each worker receives its own half-open range of points, so the shared output arrays need no
    // locking.
    models::ParallelFor(n, [&](int begin, int end) {
        models::face_points::MoveAndCombine(constants, f, fc, lengths, measured, out, begin, end);
    });
}

// One calculation in one direction. Run checks the input and finds the slot, RunModel fills the
// slot and notes in computed_, gap_ and recomputeSet_ what happened, and Close acts on those
// notes. Nothing sets the members back, so a Driver serves one Run only.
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
    // The model's air-gap correction, applied after the passivity net has seen the material
    // the model solved for the filled holder.
    void GapFull();
    void GapPermittivity();
    void ApplyGap();
    // Marks the points whose loss is negative beyond the measurement's uncertainty.
    void MarkActivePoints();
    // Marks the points whose gated reading the gate distorts.
    void MarkGateDistortion();
    // The main result's points that the gate's smear of the sample's responses can move.
    void FindGateSmear();
    void StoreUnitPermeability();
    // The slab inverted from reflection_ and transmission_ into the slot.
    void StoreInverted();
    void Close();
    // The sample and sweep of this run, for the models.
    models::SlabGeometry Geometry() const {
        // Meaningful only once Accepts has set the cutoff and the number of points and Run has set
        // the thickness; until then all three are zero.
        return {d_, fc_, line_.sweep.frequencyList, n_, line_.constants};
    }
    // The models confirm the channel's own estimate, which they are handed, through the
    // channel's prompt.
    models::ConfirmEstimate Confirmation() {
        // The callback captures this driver, so it must not be kept beyond the run.
        return [this](models::InitialEstimate&) { line_.ConfirmInitialEstimate(); };
    }
    void Rotate(const CData& source, CData& destination, double length) const {
        models::RotateReferencePlane(line_.constants, source, destination, length, fc_,
                                     line_.sweep.frequencyList, n_);
    }

    // For an average this reads S11, which holds the combined reflection once the directions have
    // been combined.
    CData& Reflection() {
        return direction_ == Direction::Reverse ? line_.working.s22 : line_.working.s11;
    }
    CData& Transmission() {
        return direction_ == Direction::Reverse ? line_.working.s12 : line_.working.s21;
    }
    // Each direction has its own fitted arrays, so the forward and reverse runs that follow an
    // average do not replace its curves.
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
    // Slot 0 holds the main result. That is the average, or the forward result when only that
    // direction is calculated; beside an average, forward goes to 1 and reverse to 2.
    int slotIndex_;
    // Takes the result when the host offers no slot, so the models need no null test; the material
    // is then dropped with the driver, though the channel's own arrays are still updated.
    CMyTrace scratch_;
    CMyTrace* slot_ = nullptr;
    Measured m_;
    // The cutoff and the number of points are set by Accepts, the thickness by Run.
    int n_ = 0;
    double fc_ = 0.0;
    double d_ = 0.0;
    enum class Gap { None, Full, Permittivity };
    Gap gap_ = Gap::None;       // the air-gap correction the model asks for
    bool computed_ = false;     // a model filled the slot in this run
    bool recomputeSet_ = false; // models 0, 1, 2, 7 and 8 give the solved material's S-parameters
    // The local inputs of one run.
    CData reflection_, transmission_, reflection2_;
    // The reflection and transmission the point models read: the local inputs, or the working
    // arrays where the averaged preparation left them there.
    const CData* reflectionIn_ = &reflection_;
    // Both input pointers start out at members of this object, so a copied Driver would read the
    // arrays of the one it was copied from.
    const CData* transmissionIn_ = &transmission_;
};

// Everything that can refuse a run is tested here, before the slot or the working arrays are
// touched, so a refused calculation leaves the previous result standing. Only fc_ and n_ are set
// on the way.
bool Driver::Accepts() {
    fc_ = line_.holder.GetCutoffFrequencyHz();
    const double start = line_.sweep.startFrequency * GetFrequencyFactor(line_.sweep.startUnit);
    // The start frequency is scaled by its unit first, because the holder's cutoff is handled in
    // Hz.
    if (line_.holder.CutsOff(start)) {
        op::Current().MessageBox(direction_ == Direction::Average ? kCutoffMessageAverage
                                                                  : kCutoffMessageDirection,
                                 kCaption, op::kOk);
        // The sheet opens only after the message has been answered, on the page where the holder
        // is set.
        line_.ShowSetupSheet(kHolderPage);
        return false;
    }
    // Refused without a message: the index comes from the calling code and not from the operator.
    if (slotIndex_ < 0 || slotIndex_ > 3) {
        return false;
    }
    n_ = line_.sweep.numPoints;
    if (n_ < 1) {
        return false; // a sweep without points has nothing to calculate
    }
    // Data shorter than the sweep are refused before anything changes.
    const Needs needs = NeededArrays(line_.options.model, direction_);
    // An unknown model number gets no message about short data. The run goes on, RunModel solves
    // nothing and Close empties the slot.
    const bool modelKnown = line_.options.model >= 0 && line_.options.model < kCalcModelCount;
    // Longer data pass and only their first n_ points are used. With 201 points in the sweep, an
    // S21 of 101 refuses an averaged NRW run but not a reverse one, which does not read S21.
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

// True means that the input was accepted and the run carried through, not that a material was
// found: a model that declines still ends in Close, which leaves an empty slot, and true is
// returned.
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
    // Needs the n_ that Accepts has checked. From here on the models read the measured data
    // through these views, each exactly n_ points long.
    m_.Take({&line_.measured.s11, &line_.measured.s21, &line_.measured.s12, &line_.measured.s22},
            n_);
    // Lives until the function returns, so it covers the closing steps as well as the model.
    op::WaitCursor wait;
    RunModel();
    Close();
    return true;
}

// Brings the readings to the sample's faces and leaves reflectionIn_ and transmissionIn_ pointing
// at what the point models read. The short way serves an average without de-embedding or position
// adjustment; any other case goes step by step.
void Driver::PrepareAsNrw() {
    if (direction_ == Direction::Average && !line_.corrections.deembed &&
        !line_.corrections.adjustDistance) {
        PrepareAndCombine(line_, m_, fc_, n_);
        // The combined values already lie in the working arrays, so the inputs are pointed there
        // and no local copy is made.
        reflectionIn_ = &line_.working.s11;
        transmissionIn_ = &line_.working.s21;
        return;
    }
    line_.PrepareSParameters(m_.s11(), m_.s21(), m_.s12(), m_.s22(), line_.working.s11,
                             line_.working.s21, line_.working.s12, line_.working.s22);
    if (line_.corrections.deembed) {
        // Must come before the directions are combined: afterwards S11 and S21 hold averages, and
        // the layers at the two ports could no longer be taken off each side separately.
        line_.DeembedWorkingArrays();
    }
    if (direction_ == Direction::Average) {
        CombineDirections(line_, reflection_, transmission_, fc_, n_);
    } else {
        // A single direction works on local copies, and the input pointers keep their default
        // targets.
        reflection_ = Padded(Reflection(), n_);
        transmission_ = Padded(Transmission(), n_);
    }
}

// Only a note for later; the correction itself is made by ApplyGap.
void Driver::GapFull() {
    gap_ = Gap::Full;
}

void Driver::GapPermittivity() {
    gap_ = Gap::Permittivity;
}

// Needs both the model's request and the operator's switch. The full correction changes
// permittivity and permeability, the other one permittivity alone, and since gap_ holds one value
// at most one of the two runs.
void Driver::ApplyGap() {
    if (gap_ == Gap::Full && line_.corrections.airGapCorrection) {
        models::CorrectAirGap(
            slot_->eArray, slot_->uArray, fc_, n_, line_.holder.GetConductorInnerDiameterM(),
            line_.holder.GetConductorOuterDiameterM(), line_.holder.GetWaveguideWidthM(),
            line_.holder.GetSampleInnerDiameterM(), line_.holder.GetSampleOuterDiameterM(),
            line_.holder.GetSampleWidthM());
    }
    if (gap_ == Gap::Permittivity && line_.corrections.airGapCorrection) {
        models::CorrectAirGapPermittivity(
            slot_->eArray, fc_, n_, line_.holder.GetConductorInnerDiameterM(),
            line_.holder.GetConductorOuterDiameterM(), line_.holder.GetWaveguideWidthM(),
            line_.holder.GetSampleInnerDiameterM(), line_.holder.GetSampleOuterDiameterM(),
            line_.holder.GetSampleWidthM());
    }
}

// For models that solve permittivity only. The whole array is replaced, so no permeability of an
// earlier model remains in the slot.
void Driver::StoreUnitPermeability() {
    slot_->uArray = Constant(n_, CComplex(1.0, 0.0));
}

// Models 0, 7, 8 and 9 in every direction.
void Driver::RunPointModel(int model) {
    // An NRW run leaves the option as it was; the others set it, and only POLY_UE sets it to true.
    if (model != NRW) {
        line_.options.fitPermeability = model == POLY_UE;
    }
    PrepareAsNrw();
    // Zeroed first because Overwrite keeps what lies beyond a shorter result: without this, points
    // of an earlier calculation could show through.
    Zeros(slot_->eArray, n_);
    Zeros(slot_->uArray, n_);
    ChannelFitReport report(line_);
    models::Material material;
    switch (model) {
    case NRW:
        // The gate marks go in along with the data, so the model knows which points the gate
        // distorts.
        material = models::CalculateNrwModel(*reflectionIn_, *transmissionIn_, Geometry(),
                                             line_.estimate, Confirmation(), line_.gateDistorted);
        break;
    case POLY_UE:
    case POLY_E: {
        models::PolynomialFitOptions options;
        options.polynomialOrder = line_.options.polynomialOrder;
        options.fitPermeability = line_.options.fitPermeability;
        options.verifyEstimate = line_.options.verifyEstimate != 0;
        options.model = line_.options.model;
        options.observer = &report;
        models::PolynomialFit fit = models::CalculatePolynomialModel(
            *reflectionIn_, *transmissionIn_, Geometry(), options, line_.estimate, Confirmation());
        // The material is moved out because it is stored after the switch, while the fitted curves
        // are copied straight into the arrays of this direction.
        material = std::move(fit.material);
        Overwrite(FittedReflection(), fit.s11Fit);
        Overwrite(FittedTransmission(), fit.s21Fit);
        break;
    }
    // RunModel sends only four models here, so this arm serves HT_LOW_LOSS.
    default:
        material = models::CalculateHtModel(*reflectionIn_, *transmissionIn_, Geometry(),
                                            {line_.options.model, &report}, line_.estimate,
                                            Confirmation());
        break;
    }
    Overwrite(slot_->eArray, std::move(material.permittivity));
    Overwrite(slot_->uArray, std::move(material.permeability));
    GapFull();
    computed_ = true;
    // With HT_LOW_LOSS the flag stays false, and Close does not recompute the calculated
    // S-parameters.
    recomputeSet_ = model != HT_LOW_LOSS;
}

// Each branch that solves something sets computed_ as it ends. A plain return before that is how a
// model declines, and Close then clears the slot.
void Driver::RunModel() {
    const int model = line_.options.model;
    const bool corrugated = line_.holder.IsCorrugatedWaveguideHolder();
    // In a corrugated-waveguide holder the reference plane is taken to lie at the sample already,
    // so there is no distance to remove.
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
        // Refused here and not in Accepts, so the run still reaches Close and an earlier result
        // does not stay on show.
        if (line_.corrections.deembed) {
            op::Current().MessageBox(kDeembedRefused, kCaption, op::kOk);
            return;
        }
        // The raw readings are kept as the working set: this model gets the holder length and the
        // distance to the sample and accounts for the planes itself.
        line_.working.s11.Copy(m_.s11());
        line_.working.s21.Copy(m_.s21());
        line_.working.s12.Copy(m_.s12());
        line_.working.s22.Copy(m_.s22());
        Zeros(slot_->eArray, n_);
        {
            const models::PrecisionHolder holder{line_.holder.GetHolderLengthM(),
                                                 line_.holder.GetDistanceToSampleM()};
            const models::PrecisionResult result =
                models::CalculatePrecisionModel(m_.s11(), m_.s21(), m_.s12(), m_.s22(), Geometry(),
                                                holder, line_.estimate, Confirmation());
            line_.results.cutoffWavelength = result.cutoffWavelength;
            Overwrite(slot_->eArray, result.permittivity);
        }
        StoreUnitPermeability();
        GapPermittivity();
        computed_ = true;
        recomputeSet_ = true;
        return;
    case FAST: {
        // De-embedding does not rule out the short way here, unlike in PrepareAsNrw: this model
        // receives the port layers as an argument, so they are not taken off the working arrays
        // beforehand. SampleFaceLengths already leaves their thicknesses out of the distances.
        if (direction_ == Direction::Average && !line_.corrections.adjustDistance) {
            PrepareAndCombine(line_, m_, fc_, n_);
            reflectionIn_ = &line_.working.s11;
            transmissionIn_ = &line_.working.s21;
        } else {
            line_.PrepareSParameters(m_.s11(), m_.s21(), m_.s12(), m_.s22(), line_.working.s11,
                                     line_.working.s21, line_.working.s12, line_.working.s22);
        }
        if (direction_ == Direction::Average && line_.corrections.adjustDistance) {
            CombineDirections(line_, reflection_, transmission_, fc_, n_);
        } else if (direction_ == Direction::Reverse) {
            // Moves the reverse readings into S11 and S21, so that the copies below serve both
            // single directions. The working S11 and S21 hold reverse data afterwards.
            line_.working.s11.Copy(line_.working.s22);
            line_.working.s21.Copy(line_.working.s12);
        }
        if (direction_ != Direction::Average) {
            // Forward and reverse runs read local copies. An average has its inputs already, in
            // the working arrays or from CombineDirections.
            reflection_ = Padded(line_.working.s11, n_);
            transmission_ = Padded(line_.working.s21, n_);
        }
        Zeros(slot_->eArray, n_);
        Zeros(slot_->uArray, n_);
        models::Material material;
        if (line_.corrections.deembed) {
            // Thicknesses are converted to metres by the holder, whereas the permittivities are
            // passed on as entered.
            const models::PortLayers ports{{line_.holder.GetPort1ThicknessM(),
                                            line_.holder.port1EpsReal, line_.holder.port1EpsImag},
                                           {line_.holder.GetPort2ThicknessM(),
                                            line_.holder.port2EpsReal, line_.holder.port2EpsImag}};
            material =
                models::CalculateFastModelDeembedded(*reflectionIn_, *transmissionIn_, Geometry(),
                                                     ports, line_.estimate, Confirmation());
        } else {
            material = models::CalculateFastModel(*reflectionIn_, *transmissionIn_, Geometry(),
                                                  line_.estimate, Confirmation());
        }
        Overwrite(slot_->eArray, std::move(material.permittivity));
        Overwrite(slot_->uArray, std::move(material.permeability));
        GapPermittivity();
        computed_ = true;
        recomputeSet_ = true;
        return;
    }
    case SHORT_BACKED:
        // Mainly gives the destination its n_ points before the rotation fills it.
        reflection_ = Padded(m_.s11(), n_);
        // A reflection travels to the sample and back, so the distance counts twice: 5 mm becomes
        // a 10 mm shift.
        Rotate(m_.s11(), reflection_, 2.0 * distance);
        line_.working.s11.Copy(reflection_);
        Zeros(slot_->eArray, n_);
        // An ideal short reflects everything with reversed sign, hence the constant -1 in place of
        // a second measurement.
        Overwrite(slot_->eArray,
                  models::CalculateReflectionOnly(reflection_, Constant(n_, CComplex(-1.0, 0.0)),
                                                  Geometry(), line_.estimate, Confirmation()));
        StoreUnitPermeability();
        GapPermittivity();
        computed_ = true;
        return;
    case ARB_BACKED: {
        // The backing plane lies behind the sample in every holder.
        const double backing = 2.0 * (line_.holder.GetDistanceToSampleM() + d_);
        reflection_ = Padded(m_.s11(), n_);
        reflection2_ = Padded(m_.s22(), n_);
        // S11 is moved to the front face and S22 to the plane behind the sample. With 2 mm to the
        // sample and a 3 mm sample the shifts are 2 x 2 = 4 mm and 2 x (2 + 3) = 10 mm.
        Rotate(m_.s11(), reflection_, 2.0 * line_.holder.GetDistanceToSampleM());
        Rotate(m_.s22(), reflection2_, backing);
        line_.working.s11.Copy(reflection_);
        line_.working.s22.Copy(reflection2_);
        Zeros(slot_->eArray, n_);
        // reflection2_ must stay unchanged after this, because MarkActivePoints reads it again as
        // the backing.
        Overwrite(slot_->eArray,
                  models::CalculateReflectionOnly(reflection_, reflection2_, Geometry(),
                                                  line_.estimate, Confirmation()));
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

// S11 is the reflection with one sample thickness and S22 with twice that thickness. The two
// together give the S-parameters of a slab, which are then inverted into the material.
void Driver::RunTwoThickness() {
    const int keptVerify = line_.options.verifyEstimate;
    const bool corrugated = line_.holder.IsCorrugatedWaveguideHolder();
    const double holder = line_.holder.GetHolderLengthM();
    // The air left in the holder, passed twice. In a 20 mm holder with a 3 mm sample this is 2 x
    // 17 = 34 mm, and 2 x 14 = 28 mm for the doubled sample.
    const double single = corrugated ? 0.0 : 2.0 * (holder - d_);
    const double twice = corrugated ? 0.0 : 2.0 * (holder - 2.0 * d_);
    CData a = Padded(m_.s11(), n_);
    CData b = Padded(m_.s22(), n_);
    Rotate(m_.s11(), a, single);
    Rotate(m_.s22(), b, twice);
    line_.working.s11.Copy(a);
    line_.working.s22.Copy(b);
    const models::TwoThicknessSlab slab =
        models::SolveTwoThicknessSlab(a, b, Geometry(), line_.estimate, Confirmation());
    // Switched off for the second step only; the first one has run with the operator's setting. It
    // has to be put back before any return, as the option belongs to the channel and outlives the
    // run.
    line_.options.verifyEstimate = 0;
    Zeros(slot_->eArray, n_);
    Zeros(slot_->uArray, n_);
    models::Material material =
        models::InvertTwoThicknessSlab(slab, Geometry(), line_.estimate, Confirmation());
    Overwrite(slot_->eArray, std::move(material.permittivity));
    Overwrite(slot_->uArray, std::move(material.permeability));
    line_.options.verifyEstimate = keptVerify;
    GapFull();
    computed_ = true;
}

// Takes the backing and dielectric layers off the measured stack point by point, which leaves the
// S-parameters of the sample alone, and inverts those.
void Driver::RunStack() {
    const bool corrugated = line_.holder.IsCorrugatedWaveguideHolder();
    const double holder = line_.holder.GetHolderLengthM();
    // The reflections are shifted by the holder length less sample and backing, the transmissions
    // by the holder length less the whole stack. With a 20 mm holder, 5 mm of sample and backing
    // and a stack of 6 mm, that is 15 mm and 14 mm.
    const double reflectionLength =
        corrugated ? 0.0 : holder - line_.holder.GetSampleAndBackingThicknessM();
    const double transmissionLength = corrugated ? 0.0 : holder - line_.holder.GetStackThicknessM();
    CData r11 = Padded(m_.s11(), n_), r21 = Padded(m_.s21(), n_), r12 = Padded(m_.s12(), n_),
          r22 = Padded(m_.s22(), n_);
    Rotate(m_.s11(), r11, reflectionLength);
    Rotate(m_.s22(), r22, reflectionLength);
    Rotate(m_.s21(), r21, transmissionLength);
    Rotate(m_.s12(), r12, transmissionLength);
    const double backingD = line_.holder.GetBackingThicknessM();
    const double dielectricD = line_.holder.GetDielectricThicknessM();
    // Losses are entered as positive numbers and become a negative imaginary part here: 2.5 and
    // 0.02 give 2.5 - 0.02i.
    const CComplex backingEps(line_.holder.backingEpsReal, -line_.holder.backingEpsImag);
    const CComplex dielectricEps(line_.holder.dielectricEpsReal, -line_.holder.dielectricEpsImag);
    reflection_ = Padded(r11, n_);
    transmission_ = Padded(r21, n_);
    CData m1s = Padded(r11, n_), m2s = Padded(r21, n_); // the transmissions the model reads
    for (int i = 0; i < n_; ++i) {
        CComplex m1 = r11[i];
        CComplex m2 = r21[i];
        // A forward run keeps the S11 and S21 values loaded above, and a reverse run exchanges
        // them for S22 and S12 further down.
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
        // Kept because MarkUndividedStacks needs the values the solution started from, after
        // reflection_ and transmission_ have been replaced by those of the sample.
        m1s[i] = m1;
        m2s[i] = m2;
        const models::SlabPair sample =
            models::SolveStackSample(line_.constants, fc_, line_.sweep.frequencyList[i], backingD,
                                     backingEps, dielectricD, dielectricEps, m1, m2);
        reflection_[i] = sample.s11;
        transmission_[i] = sample.s21;
    }
    Zeros(slot_->eArray, n_);
    Zeros(slot_->uArray, n_);
    StoreInverted();
    // Comes after the inversion, which would otherwise write over the marks.
    models::MarkUndividedStacks(m1s, m2s, slot_->eArray, slot_->uArray);
    GapPermittivity();
    computed_ = true;
}

void Driver::StoreInverted() {
    const models::Material material = models::InvertSlabSParameters(
        reflection_, transmission_, Geometry(), line_.estimate, Confirmation());
    Overwrite(slot_->eArray, std::move(material.permittivity));
    Overwrite(slot_->uArray, std::move(material.permeability));
}

// Tells the check what the material was solved from, so that it can weigh the loss against the
// uncertainty of that kind of measurement. A new model must be placed in this switch, or it is
// treated as solved from transmission.
void Driver::MarkActivePoints() {
    using models::SolvedFrom;
    const int model = line_.options.model;
    SolvedFrom from = SolvedFrom::Transmission; // NIST, FAST, POLY_E, HT_LOW_LOSS
    const CData* backing = nullptr;
    switch (model) {
    case NRW:
    case STACK:
    case POLY_UE:
        from = SolvedFrom::SlabPair;
        break;
    case TWO_THICKNESS:
        from = SolvedFrom::TwoThicknesses;
        break;
    case SHORT_BACKED:
        from = SolvedFrom::BackedReflection;
        break;
    case ARB_BACKED:
        from = SolvedFrom::BackedReflection;
        // Only this model has a measured backing; for a short the pointer stays null.
        backing = &reflection2_;
        break;
    default:
        break;
    }
    models::MarkActivePoints(slot_->eArray, slot_->uArray, Geometry(), from, backing);
}

void Driver::FindGateSmear() {
    if (slotIndex_ != 0) {
        return; // the directions' results share the main result's marks
    }
    // Cleared before the tests below, so that marks of an earlier main result do not outlive it
    // when this run sets none.
    line_.gateSmeared.clear();
    const int model = line_.options.model;
    // The two-port models read the slab's own readings at its faces; the fast model with its
    // sections, and the stack, read more than the slab.
    const bool slab = model == NRW || model == NIST || model == POLY_UE || model == POLY_E ||
                      model == HT_LOW_LOSS || (model == FAST && line_.corrections.deembed == 0);
    // Without gate distortion marks, with a model that reads more than the slab, or with nothing
    // solved, there are no responses to examine.
    if (line_.gateDistorted.empty() || !slab || !computed_) {
        return;
    }
    const CalibrationTerms& c = line_.calibration;
    // Where the gate was centred for each reading. A forward-only measurement has no S12 and S22,
    // so their centres are left out.
    std::vector<double> centres{c.peakTimeS11, c.peakTimeS21};
    if (!line_.options.forwardOnly) {
        centres.insert(centres.end(), {c.peakTimeS12, c.peakTimeS22});
    }
    // Reads the material as the model solved it, so this must run before marks replace points in
    // the slot.
    line_.gateSmeared = models::GateSmearedPoints(Reflection(), Transmission(), slot_->eArray,
                                                  slot_->uArray, Geometry(), c.gateSpan,
                                                  c.gateShape, centres);
}

// Overwrites both properties of a distorted point, so a value the model did find there is not
// shown. The loop ends at the shortest of the sweep and the two arrays.
void Driver::MarkGateDistortion() {
    for (int i = 0; i < n_ && i < slot_->eArray.GetSize() && i < slot_->uArray.GetSize(); ++i) {
        if (line_.GateDistorted(i)) {
            slot_->eArray[i] = models::kUnsolvedPoint;
            slot_->uArray[i] = models::kUnsolvedPoint;
        }
    }
}

// A call from another process is told when a gated measurement gives no point at all, and why:
// its answer would otherwise say nothing of a result that is all marks.
void TellEveryPointMarked(CLine& line) {
    const CMyTrace* slot = line.Host().ResultSlot(0);
    const int n = line.sweep.numPoints;
    // Needs at least one point: with none, the loop below would find nothing unmarked and report a
    // result that does not exist.
    if (line.gateDistorted.empty() || slot == nullptr || n < 1 || slot->eArray.GetSize() < n) {
        return;
    }
    int distorted = 0;
    for (int i = 0; i < n; ++i) {
        // The first solved point ends the search, so the count of distorted points is used only
        // when every point has been visited.
        if (!models::IsUnsolvedMark(slot->eArray[i])) {
            return;
        }
        distorted += line.GateDistorted(i) ? 1 : 0;
    }
    const double span = line.calibration.gateSpan;
    char text[640];
    // Separates two causes: a gate too narrow for the band, which only a wider gate cures, and a
    // gate that distorts some points while the model solved none of the rest.
    if (models::GateNarrowerThanWindow(line.sweep.frequencyList, n, span)) {
        const CFreqList& f = line.sweep.frequencyList;
        // The absolute value also serves a list that runs downwards. The band is in Hz, so the
        // quotient below is in seconds and 1e9 turns it into nanoseconds: a band of 10 GHz gives a
        // tenth of the constant.
        const double band = std::abs(f[n - 1] - f[0]);
        std::snprintf(text, sizeof text,
                      "Every point of the measurement is marked (9999): the gate of %g ns of the "
                      "gated response/isolation correction is narrower than the analyzer's "
                      "transform window resolves over this band (%.3g ns), so it distorts every "
                      "point. Calibrate with a wider gate, or turn the correction off.",
                      span, models::kMainLobeTimesBand / band * 1e9);
    } else {
        std::snprintf(text, sizeof text,
                      "Every point of the measurement is marked (9999): the gate of %g ns of the "
                      "gated response/isolation correction distorts %d of the %d points (the "
                      "band's edges, the dips of the readings and what its shape smears of the "
                      "sample's responses), and the model solved none of the others.",
                      span, distorted, n);
    }
    op::NoteForCall(text);
}

// The order is fixed: smear search, gate marks, active-point marks, gap correction, recomputed
// S-parameters. Each step reads what the one before left in the slot, so the calculated set
// belongs to the marked and corrected material.
void Driver::Close() {
    CData* set[4];
    // The set follows the direction and not the slot: a forward-only run writes slot 0 but the
    // forward set.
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
    // The range test depends on the numbering of the models, so a number inserted between STACK
    // and HT_LOW_LOSS falls under it too.
    if (model == NRW || model == FAST || (model >= STACK && model <= HT_LOW_LOSS)) {
        Zeros(line_.results.resultA, n_);
        Zeros(line_.results.resultB, n_);
    }
    FindGateSmear();
    if (!computed_) {
        // Nothing was solved in this run: the slot must not show an earlier result against
        // this sweep, nor the calculated set S-parameters of a material not solved now.
        for (CData* a : set) {
            a->RemoveAll();
        }
        slot_->eArray.RemoveAll();
        slot_->uArray.RemoveAll();
        // The slot still takes the sweep's frequencies, though its material arrays are empty and
        // it is flagged as having no data.
        slot_->frequencies.Copy(line_.sweep.frequencyList);
        slot_->hasData = false;
        slot_->shown = false;
        return;
    }
    MarkGateDistortion();
    // Works on the material of the filled holder, since the gap correction below changes the
    // values this test judges.
    MarkActivePoints();
    ApplyGap();
    if (recomputeSet_) {
        // Into the set's own arrays, which keep their storage from the last calculation.
        models::SlabSParameters slab{std::move(*set[0]), std::move(*set[1]), std::move(*set[2]),
                                     std::move(*set[3])};
        // The set's arrays are empty while the structure holds them; they are handed back right
        // after this call.
        models::RecomputeSlabSParameters(slot_->eArray, slot_->uArray, Geometry(), slab);
        *set[0] = std::move(slab.s11);
        *set[1] = std::move(slab.s21);
        *set[2] = std::move(slab.s12);
        *set[3] = std::move(slab.s22);
    }
    slot_->hasData = true;
    slot_->shown = true;
    slot_->frequencies.Copy(line_.sweep.frequencyList);
}
} // namespace

// The main result is made first. With both directions measured the single ones follow into slots 1
// and 2, unless only the average is wanted.
bool CLine::Calculate() {
    // Reset once per calculation and not per direction, so the forward and reverse runs start from
    // what the main run left.
    estimate.estimateVerified = false;
    if (options.forwardOnly) {
        // With one direction there is no average to make, so the forward result takes the main
        // slot.
        const bool ok = CalculateForward(0);
        if (ok) {
            TellEveryPointMarked(*this);
        }
        return ok;
    }
    if (!CalculateModel()) {
        return false;
    }
    // Judges the main slot only, so it need not wait for the single directions.
    TellEveryPointMarked(*this);
    if (!options.averageOnly) {
        // A refused forward run also skips the reverse one and makes the whole calculation report
        // false, although the average is already stored.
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

// The distances from the measuring planes to the sample's faces: twice the way for a reflection,
// once for a transmission. With a 20 mm holder, 5 mm sample, 3 mm distance and two 2 mm port
// sections being de-embedded, they are 6 mm, 20 - 5 - 4 = 11 mm and 2 x (20 - 5 - 3 - 4) = 16 mm.
CLine::FaceLengths CLine::SampleFaceLengths() const {
    if (holder.IsCorrugatedWaveguideHolder()) {
        return {0.0, 0.0, 0.0};
    }
    const double holderM = holder.GetHolderLengthM();
    const double d = holder.GetSampleThicknessM();
    const double distance = holder.GetDistanceToSampleM();
    // The sections count only while de-embedding is on; otherwise both are zero and the lengths
    // reach from plane to face.
    const double t1 = corrections.deembed ? holder.GetPort1ThicknessM() : 0.0;
    const double t2 = corrections.deembed ? holder.GetPort2ThicknessM() : 0.0;
    return {2.0 * distance, holderM - d - t1 - t2, 2.0 * (holderM - d - distance - t1 - t2)};
}

// Moves each reading to the sample's face by its own length. Writes only through the output
// arguments, and an output may be the source array itself.
void CLine::PrepareSParameters(const CData& s11, const CData& s21, const CData& s12,
                               const CData& s22, CData& out11, CData& out21, CData& out12,
                               CData& out22) const {
    const double fc = holder.GetCutoffFrequencyHz();
    const FaceLengths faces = SampleFaceLengths();
    const std::pair<const CData*, CData*> pairs[] = {
        {&s11, &out11}, {&s21, &out21}, {&s12, &out12}, {&s22, &out22}};
    // Must stay in the order of the pairs above; both transmissions share one length, the two
    // reflections do not.
    const double lengths[] = {faces.reflection, faces.transmission, faces.transmission,
                              faces.reflection2};
    for (int k = 0; k < 4; ++k) {
        const CData& source = *pairs[k].first;
        CData& out = *pairs[k].second;
        // Each array keeps its own number of points, so an empty source gives an empty output.
        const int n = source.GetSize();
        // An array rotated in place has the right size already.
        if (&source != &out) {
            out.SetSize(n);
        }
        velloran::engine::RotateReferencePlane(constants, source, out, lengths[k], fc,
                                               sweep.frequencyList, n);
    }
}
