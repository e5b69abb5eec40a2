/*
 * Carries out the analyzer work that the calibration sequences have in common. A nonzero answer or
 * a short read becomes a thrown Refused, so a sequence reads as a straight run of requests and its
 * caller handles failure in one place. The gating routine uploads the stored standards, finds the
 * time of the strongest response, reads back through a gate about that time into copies, and hands
 * the copies over at the end. A half-finished sequence is not undone here: the caller has to
 * switch the gate off and restore the channel.
 */
#include "setup/line/calibration/SequenceSteps.h"

#include "engine/line/Line.h"
#include "engine/models/ReferencePlane.h"
#include "instruments/core/IMeas.h"
#include "setup/line/calwizard/TimeDomainParameters.h"

namespace velloran::calibration {

KeptCalibration::KeptCalibration(CLine& line)
    : line_(line), standards_(line.standards), calibration_(line.calibration),
      holder_(line.holder) {}

// Must be called explicitly, as no destructor does it. The saved copies are assigned, not moved
// out, so they remain for a second call.
void KeptCalibration::Restore() {
    line_.standards = standards_;
    line_.calibration = calibration_;
    line_.holder = holder_;
}

const char* const kNoIdealCalSet =
    "This calibration starts from an ideal cal set, which this analyzer cannot load. The "
    "previous calibration is kept.";
const char* const kAnalyzerRefused = "The calibration was not completed: the analyzer did not "
                                     "carry out a request. The previous calibration is kept.";

void Check(int result) {
    if (result != 0) {
        throw Refused{kAnalyzerRefused};
    }
}

// The sense is the reverse of the int form: here false throws, there 0 passes. The argument's type
// picks the overload, so a status converted to bool would be read the wrong way round.
void Check(bool ok) {
    if (!ok) {
        throw Refused{kAnalyzerRefused};
    }
}

int ReadPoints(IMeas& meas) {
    int n = 0;
    Check(meas.ReadNumPoints(&n));
    Check(n >= 1);
    return n;
}

CFreqList ReadFrequencies(IMeas& meas, int n) {
    double start = 0.0;
    double stop = 0.0;
    Check(meas.ReadStartFrequency(&start));
    Check(meas.ReadStopFrequency(&stop));
    CFreqList f;
    for (int i = 0; i < n; ++i) {
        // Both ends are included: 8 GHz to 12 GHz with n = 5 gives 8, 9, 10, 11 and 12 GHz. A
        // single point takes start, since n - 1 would then divide by zero.
        f.Add(n > 1 ? start + (stop - start) * i / (n - 1) : start);
    }
    return f;
}

void SizeAll(TwoPortData& data, int n) {
    for (CData* a : data.All()) {
        a->SetSize(n);
    }
}

void GatedRead(IMeas& meas, Select select, double centre, double span, int shape, CData& into,
               int n, bool setGate, bool gateOffAfter) {
    if (select != nullptr) {
        Check((meas.*select)());
    }
    if (setGate) {
        Check(meas.SetGate(centre, span, shape));
    }
    // From here a refusal can leave the gate on, as the throw skips the GateOff below.
    Check(meas.GateOn());
    PlainRead(meas, nullptr, into, n);
    if (gateOffAfter) {
        Check(meas.GateOff());
    }
}

void PlainRead(IMeas& meas, Select select, CData& into, int n) {
    if (select != nullptr) {
        Check((meas.*select)());
    }
    // Read into a copy: a refused read leaves the array as it was.
    CData read;
    read.SetSize(n);
    Check(meas.RetMeas(&read));
    Check(read.GetSize() >= n);
    into = std::move(read);
}

// Leaves select as the current parameter, which is why GateStandards passes a null select to the
// read that follows.
double FindPeak(IMeas& meas, Select select) {
    double time = 0.0;
    if (select != nullptr) {
        Check((meas.*select)());
    }
    Check(meas.FindTimeDomainPeak(&time));
    return time;
}

void GateStandards(CLine& line, double searchStartNs, double searchStopNs, int n, bool reverse,
                   bool transmissionsAtZero) {
    IMeas& m = *line.instrument;
    CalibrationTerms& c = line.calibration;
    const double span = c.gateSpan * 1e-9;
    const int shape = c.gateShape;
    // The uploads read the arrays being replaced: gate into copies, then take them over.
    TwoPortData plate = line.standards.plate;
    TwoPortData empty = line.standards.empty;
    Check(line.UploadPlateStandards());
    Check(m.SetS11());
    Check(m.SetTimeDomainRange(searchStartNs * 1e-9, searchStopNs * 1e-9));
    // Unlike the standards, the centres go straight into the channel as they are found, so a
    // refusal part way leaves new centres beside old standards until the caller restores.
    c.peakTimeS11 = FindPeak(m, nullptr);
    GatedRead(m, nullptr, c.peakTimeS11, span, shape, plate.s11, n, true, false);
    if (reverse) {
        c.peakTimeS22 = FindPeak(m, &IMeas::SetS22);
        GatedRead(m, nullptr, c.peakTimeS22, span, shape, plate.s22, n, true, false);
    }
    Check(line.UploadEmptyStandards());
    const auto centre = [&](Select select) {
        if (transmissionsAtZero) {
            Check((m.*select)());
            return 0.0;
        }
        return FindPeak(m, select);
    };
    c.peakTimeS21 = centre(&IMeas::SetS21);
    GatedRead(m, nullptr, c.peakTimeS21, span, shape, empty.s21, n, true, false);
    if (reverse) {
        c.peakTimeS12 = centre(&IMeas::SetS12);
        GatedRead(m, nullptr, c.peakTimeS12, span, shape, empty.s12, n, true, false);
    }
    // The empty fixture's reflections are gated about the plate's peaks found above, so both
    // standards share one centre for each parameter.
    GatedRead(m, &IMeas::SetS11, c.peakTimeS11, span, shape, empty.s11, n, true, false);
    if (reverse) {
        GatedRead(m, &IMeas::SetS22, c.peakTimeS22, span, shape, empty.s22, n, true, false);
    }
    // The plate goes up a second time because its transmissions use centres that are settled after
    // the empty standards have been uploaded.
    Check(line.UploadPlateStandards());
    GatedRead(m, &IMeas::SetS21, c.peakTimeS21, span, shape, plate.s21, n, true, false);
    if (reverse) {
        GatedRead(m, &IMeas::SetS12, c.peakTimeS12, span, shape, plate.s12, n, true, false);
    }
    Check(m.GateOff());
    // Reached once the last request has been accepted, so the channel gets both gated standards or
    // neither.
    line.standards.plate = std::move(plate);
    line.standards.empty = std::move(empty);
}

// Only what passed through the holder is moved: the isolation, which the empty measurement
// holds as well, leaks past the holder and stays as it is. Moving all of it would give
// tracking terms off by the isolation times the holder's phase turn.
CData ResponseAtFaces(const CLine& line, const CData& empty, const CData& isolation,
                      const CFreqList& f, int n) {
    CData through;
    through.SetSize(n);
    // With empty 0.9 and isolation 0.1, the 0.8 between them is turned; a half turn makes it -0.8,
    // and adding the isolation back gives -0.7. Turning the whole 0.9 would give -0.9.
    for (int i = 0; i < n; ++i) {
        through[i] = CComplex::Sub(empty[i], isolation[i]);
    }
    CData moved;
    velloran::engine::RotateReferencePlane(line.constants, through, moved,
                                           line.holder.GetHolderLengthM(),
                                           line.holder.GetCutoffFrequencyHz(), f, n);
    for (int i = 0; i < n; ++i) {
        moved[i] = CComplex::Add(moved[i], isolation[i]);
    }
    return moved;
}

std::string GateShapeName(int shape) {
    return calwizard::CTimeDomainParameters::GateShapeAt(shape);
}

} // namespace velloran::calibration
