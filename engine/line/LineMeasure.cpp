// The measure sequence: the checks before the analyzer sweeps, the calibration test and the
// cal-set selection, and the sequence of each model that fills the measured arrays.

#include "engine/line/Line.h"
#include "engine/line/LineStepDialog.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace op = velloran::op;

constexpr const char* kTwoPortText =
    "A two port calibration must be turned on in order to make the current measurement.";
constexpr const char* kOnePortText =
    "A one port calibration must be turned on in order to make the current measurement.";

// Drops the old points first, so a new measurement does not start with values of the last one; a
// negative count gives an empty array.
void Resize(CData& data, int points) {
    data.RemoveAll();
    data.SetSize(points < 0 ? 0 : points);
}

void ResizeAll(TwoPortData& data, int points) {
    Resize(data.s11, points);
    Resize(data.s21, points);
    Resize(data.s12, points);
    Resize(data.s22, points);
}

// The models measured by reflection alone. CheckCalibration and SelectCalSet ask for a one port
// calibration for these.
bool IsReflectionModel(int model) {
    return model == 3 || model == 4 || model == 5;
}

} // namespace

// Clears the last failure first, so a failure found afterwards belongs to this run.
bool CLine::Measure() {
    ClearInstrumentFailure();
    return MeasureSequence();
}

// Runs the checks before any measured data is touched, so a refusal there leaves the previous
// measurement as it was. From the backup on, each path goes through FinishMeasurement, which keeps
// the new data or restores the old.
bool CLine::MeasureSequence() {
    BuildFrequencyList();
    SelectModelParameter();
    op::WaitCursor wait;
    if (!VerifyInstrumentSettings("The instrument settings do not correspond to the software "
                                  "settings.  The software will be reset.",
                                  false, false)) {
        return false;
    }
    if (!CheckCalibration(false)) {
        return false;
    }
    if (!SampleGeometryAccepted("Measure")) {
        return false;
    }
    // The previous measurement is put back unless this one completes.
    const TwoPortData previous = measured;
    // The marks belong to the points of the saved data, so both are saved here and put back
    // together on failure.
    const std::vector<bool> previousMarks = gateDistorted;
    gateDistorted.clear();
    ResizeMeasuredArrays();
    ApplyWaveguideGate();
    bool ok = false;
    switch (options.model) {
    case 1:
        if (Host().ForwardOnlyHardware()) {
            op::Current().MessageBox("This model is not supported by the selected hardware",
                                     "Lumex", op::kOk);
            // Leaves ok false, so FinishMeasurement puts the previous data back, as it does for an
            // unknown model number.
            break;
        }
        [[fallthrough]];
    case 0:
    case 2:
    case 7:
    case 8:
    case 9:
        ok = MeasureTransmissionReflection();
        // Points are marked only when the sweep succeeded and gating was really applied; without
        // gating the marks stay cleared.
        if (ok && ApplyGatedResponseIsolation()) {
            MarkGateDistortedPoints();
        }
        break;
    case 3:
        ok = MeasureShortBacked();
        break;
    case 4:
        ok = MeasureArbitraryBacked();
        break;
    case 5:
        ok = MeasureSingleDoubleThickness();
        break;
    case 6:
        ResizeAll(measured, sweep.numPoints);
        ok = EditStackSetup();
        if (ok && ApplyGatedResponseIsolation()) {
            MarkGateDistortedPoints();
        }
        break;
    default:
        break;
    }
    // FinishMeasurement restores only the data, so the marks are restored here.
    if (!FinishMeasurement(ok, previous)) {
        gateDistorted = previousMarks;
        return false;
    }
    SelectModelParameter();
    return true;
}

// Shared refusal for the geometry checks: it tells the reason, opens the setup sheet for a
// correction and returns false, so the caller stops and the operator has to start the measurement
// again.
bool CLine::SampleGeometryAccepted(const char* caption) {
    const auto refuse = [this, caption](const char* text) {
        op::Current().MessageBox(text, caption, op::kOk);
        ShowSetupSheet(3);
        return false;
    };
    if (holder.sampleThickness <= 0) {
        return refuse("The sample thickness must be greater than zero.");
    }
    // The start frequency is brought to the base unit before the test. Once it lies above cutoff,
    // so do the higher points, and the kernels' sqrt(1 - (fc / f)^2) stays real.
    if (holder.CutsOff(sweep.startFrequency * GetFrequencyFactor(sweep.startUnit))) {
        return refuse("The cutoff frequency must be less than the start frequency.");
    }
    return true;
}

// Closes the status window for both outcomes, so a sequence may return early on an error with the
// window still open. On failure the model number and the measurement flag also stay those of the
// earlier data.
bool CLine::FinishMeasurement(bool ok, const TwoPortData& previous) {
    CloseStatusDialog();
    if (!ok) {
        measured = previous;
        return false;
    }
    // Records which model the data belongs to; MeasureArbitraryBacked reads this with
    // hasMeasurement to decide whether its backing can be reused.
    options.measuredModel = options.model;
    hasMeasurement = 1;
    Calculate();
    return true;
}

// Returns true when measuring may go on, which includes a module that cannot check calibrations
// and a check the operator has switched off. With named cal sets the decision passes to
// SelectCalSet, unless skipSelection asks for the plain test.
bool CLine::CheckCalibration(bool skipSelection, const char* caption) {
    const auto module = InstrumentModule();
    if (!module.has(ModuleCapability::CalibrationCheck) || !options.checkCalibration) {
        return true;
    }
    if (module.has(ModuleCapability::NamedCalSets) && !skipSelection) {
        return SelectCalSet();
    }
    if (!instrument) {
        return true;
    }
    // Only what the correction queries fail in counts below.
    ClearInstrumentFailure();
    const int model = options.model;
    // Zero means the needed calibration is on; anything else is either a missing calibration or a
    // failed query. Models 6 to 9 match no branch below, keep the zero and pass.
    int off = 0;
    std::string text;
    if (model == 0 || model == 2) {
        // Forward-only data needs just the reflection at port 1 and the transmission from port 1
        // to port 2, so a smaller calibration is enough and the message names those two
        // parameters.
        if (options.forwardOnly) {
            off = instrument->FwdTwoPortOn();
            char buffer[200];
            std::snprintf(buffer, sizeof(buffer),
                          "A calibration for %s and %s must be turned on in order to make the "
                          "current measurement.",
                          PortLabel(sweep.port1, sweep.port1).c_str(),
                          PortLabel(sweep.port2, sweep.port1).c_str());
            text = buffer;
        } else {
            off = instrument->TwoPortOn();
            text = kTwoPortText;
        }
    } else if (model == 1) {
        off = instrument->TwoPortOn();
        text = kTwoPortText;
    } else if (IsReflectionModel(model)) {
        off = instrument->OnePortOn();
        text = kOnePortText;
    }
    if (off != 0) {
        // An analyzer that could not be asked is not known to be uncalibrated: the caller tells
        // what failed (the lost connection, the query without a reply).
        if (InstrumentFailure().empty())
            op::Current().MessageBox(text, caption, op::kOk);
        return false;
    }
    return true;
}

// Tests the calibration, lets the operator choose a cal set if it is not on, and tests again. An
// error message appears only when the second test fails too.
bool CLine::SelectCalSet() {
    if (!instrument) {
        return true;
    }
    const bool onePort = IsReflectionModel(options.model);
    // The analyzer's queries answer 0 for on. The test is a lambda because it has to ask the
    // analyzer afresh after the selection.
    const auto isOn = [&] {
        return (onePort ? instrument->OnePortOn() : instrument->TwoPortOn()) == 0;
    };
    if (isOn()) {
        return true;
    }
    Host().RunCalSetSelection(
        *this, onePort ? kOnePortText
                       : "A two port calibration must be turned on in order to make the current "
                         "measurement.  Select a Cal Set from the list or click on the Wizard "
                         "Button to perform a new calibration.");
    // CheckCalibration comes here only with the option on, so the second condition matters when
    // the option has been turned off during the selection; the measurement then goes on
    // uncalibrated.
    if (isOn() || !options.checkCalibration) {
        return true;
    }
    const char* text = kTwoPortText;
    if (options.model == 3) {
        text = "A one calibration must be turned on in order to make the current measurement.";
    } else if (options.model == 4 || options.model == 5) {
        text = "A one or two port calibration must be turned on in order to make the current "
               "measurement.";
    }
    op::Current().MessageBox(text, "Trigger Measurement", op::kOk);
    return false;
}

// Fills the arrays in the order S11, S21, S12, S22 and stops at the first call that returns
// nonzero. An early return leaves the status window open and the arrays partly filled;
// MeasureSequence cleans up both through FinishMeasurement.
bool CLine::MeasureTransmissionReflection() {
    // An armed gated calibration takes over the whole sequence, since each parameter then needs
    // its own gate.
    if (calibration.gatedCalArmed) {
        return MeasureGated();
    }
    ResizeAll(measured, sweep.numPoints);
    if (!instrument) {
        return false;
    }
    const int p1 = sweep.port1;
    const int p2 = sweep.port2;
    const bool sweepEach = !options.checkCalibration;
    const auto status = [this](int receiver, int source) {
        ShowStatus("Measuring " + PortLabel(receiver, source) + ".", "Measure");
    };
    status(p1, p1);
    // MeasStd has to come first: with the calibration check on, the later parameters are only read
    // back from this sweep.
    if (instrument->SetS11() != 0 || instrument->MeasStd(&measured.s11) != 0) {
        return false;
    }
    status(p2, p1);
    if (instrument->SetS21() != 0) {
        return false;
    }
    // With this hardware S21 gets a measurement of its own and the sequence ends here; S12 and S22
    // are resized but not measured.
    if (Host().ForwardOnlyHardware()) {
        if (instrument->MeasStd(&measured.s21) != 0) {
            return false;
        }
        CloseStatusDialog();
        return true;
    }
    // With the calibration check on, a full two-port calibration is on and the S11 sweep has
    // measured all four parameters; without it each one is swept for itself.
    const auto readSwept = [&](CData& target) {
        if (sweepEach && instrument->TriggerSweep() != 0) {
            return false;
        }
        return instrument->RetMeas(&target) == 0;
    };
    // Takes the select call as a member pointer, so S12 and S22 share one path: select the
    // parameter, sweep if needed, read. S21 was selected above and goes straight to readSwept.
    const auto read = [&](int (IMeas::*select)(), CData& target) {
        return (instrument->*select)() == 0 && readSwept(target);
    };
    if (!readSwept(measured.s21)) {
        return false;
    }
    status(p1, p2);
    if (!read(&IMeas::SetS12, measured.s12)) {
        return false;
    }
    status(p2, p2);
    if (!read(&IMeas::SetS22, measured.s22)) {
        return false;
    }
    CloseStatusDialog();
    return true;
}

// The same four steps as MeasureTransmissionReflection, with a time gate around each parameter's
// own peak. The peak times come from the calibration, while span and shape are common to all four.
bool CLine::MeasureGated() {
    ResizeAll(measured, sweep.numPoints);
    if (!instrument) {
        return false;
    }
    IMeas& m = *instrument;
    const int p1 = sweep.port1;
    const int p2 = sweep.port2;
    // The span is kept in nanoseconds and passed in seconds: 0.5 becomes 5e-10.
    const double span = calibration.gateSpan * 1e-9;
    const int shape = calibration.gateShape;
    const bool sweepEach = !options.checkCalibration;
    const auto status = [this](int receiver, int source) {
        ShowStatus("Measuring " + PortLabel(receiver, source) + ".", "Measure");
    };
    const auto readSwept = [&](CData& target) {
        if (sweepEach && m.TriggerSweep() != 0) {
            return false;
        }
        return m.RetMeas(&target) == 0;
    };
    status(p1, p1);
    if (m.SetS11() != 0) {
        return false;
    }
    m.SetGate(calibration.peakTimeS11, span, shape);
    m.GateOn();
    // Turning the time display off while the gate stays on makes the analyzer return gated data
    // over frequency, which is what the measured arrays hold.
    m.TimeDomainOff();
    if (m.MeasStd(&measured.s11) != 0) {
        return false;
    }
    status(p2, p1);
    // The gate still sits on the S11 peak, so it goes off before S21 is selected and the gate is
    // moved to the S21 peak.
    m.GateOff();
    if (m.SetS21() != 0) {
        return false;
    }
    m.SetGate(calibration.peakTimeS21, span, shape);
    m.GateOn();
    m.TimeDomainOff();
    if (Host().ForwardOnlyHardware()) {
        if (m.MeasStd(&measured.s21) != 0) {
            return false;
        }
        CloseStatusDialog();
        return true;
    }
    if (!readSwept(measured.s21)) {
        return false;
    }
    m.GateOff();
    m.SetGate(calibration.peakTimeS12, span, shape);
    m.TimeDomainOff();
    status(p1, p2);
    if (m.SetS12() != 0) {
        return false;
    }
    // The gate was moved while off and comes on only now that S12 is selected, just before its
    // data is read.
    m.GateOn();
    if (!readSwept(measured.s12)) {
        return false;
    }
    status(p2, p2);
    m.GateOff();
    m.SetGate(calibration.peakTimeS22, span, shape);
    m.GateOn();
    m.TimeDomainOff();
    if (m.SetS22() != 0 || !readSwept(measured.s22)) {
        return false;
    }
    CloseStatusDialog();
    return true;
}

// Only S11 is measured; the other arrays are resized to the same number of points but not filled.
bool CLine::MeasureShortBacked() {
    ResizeAll(measured, sweep.numPoints);
    if (!instrument || instrument->SetS11() != 0) {
        return false;
    }
    ShowStatus("Measuring short backed sample.", "Measure");
    // The result is held so that the window closes on success and failure alike.
    const bool ok = instrument->MeasStd(&measured.s11) == 0;
    CloseStatusDialog();
    return ok;
}

bool CLine::MeasureArbitraryBacked() {
    // A backing counts as done only when the last measurement of this sweep was one of this
    // model: a full S22 array of another model is no backing.
    const bool backingKept = hasMeasurement != 0 && options.measuredModel == 4 &&
                             measured.s22.GetSize() == sweep.numPoints;
    // Copied before ResizeAll, which would otherwise empty the backing along with the rest.
    const CData keptBacking = measured.s22;
    ResizeAll(measured, sweep.numPoints);
    if (backingKept) {
        measured.s22 = keptBacking;
    }
    StepDialogPlan plan;
    plan.caption = "Measure/Retrieve";
    // Tells the dialog that S22 already holds a backing measurement, so the operator can go on
    // with the sample alone.
    plan.backingDone = backingKept;
    plan.backing = {"", "Measuring sample backing.", "Measure", false};
    plan.sample = {"", "Measuring sample with backing.", "Measure", false};
    return RunStepDialog(*this, plan);
}

bool CLine::MeasureSingleDoubleThickness() {
    // Only a failed S11 selection stops the sequence here; without an instrument the dialog still
    // opens.
    if (instrument && instrument->SetS11() != 0) {
        return false;
    }
    ResizeAll(measured, sweep.numPoints);
    StepDialogPlan plan;
    plan.caption = "Measure/Retrieve";
    // The two-step dialog is shared with the backed model: the single thickness takes the sample's
    // place and the double thickness the backing's.
    plan.sampleLabel = "Single thickness";
    plan.backingLabel = "Double thickness";
    plan.backing = {"", "Measuring double thickness sample.", "Measure", false};
    plan.sample = {"", "Measuring single thickness sample.", "Measure", false};
    return RunStepDialog(*this, plan);
}
