// The gated response/isolation calibration: the analyzer's time-domain gate applied to every
// standard written back into its data trace.

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/calibration/CalibrationSequences.h"
#include "setup/line/calibration/SequenceSteps.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/RawStandard.h"
#include "setup/line/calwizard/TimeDomainParameters.h"

namespace velloran::calibration {
namespace {
namespace wiz = velloran::calwizard;

constexpr int kCalSetKindFixture = 100;
constexpr const char* kNotSupported = "This menu item is not supported by your analyzer/card.";
constexpr const char* kNotSupportedCaption = "Lumex";
constexpr const char* kApplied =
    "A gated response isolation cal will be applied to your next measurement?  You can "
    "select/unselect this option from the Measure|Free-space calibration menu.";

} // namespace

// The cal set kind and the calibration check come first, so an analyzer that refuses ends the
// sequence before a page is shown or a standard is resized. GateStandards takes the gate's span
// and shape from the channel, not from the pages, so the page values must be stored before it is
// called.
bool PerformGatedResponseIsolationCal(CLine& line, CalSetHost& host, WizardRunner& runner) {
    if (!line.instrument) {
        return false;
    }
    IMeas& m = *line.instrument;
    if (m.SetCalSetKind(kCalSetKindFixture) != 0) {
        op::Current().MessageBox(kNotSupported, kNotSupportedCaption, op::kOk);
        return false;
    }
    if (!host.CheckCalibration(false)) {
        return false;
    }
    wiz::CTimeDomainParameters td(runner.Sheet());
    // In nanoseconds, since GateStandards multiplies by 1e-9: the page opens on -1 ns to 1 ns.
    // What the page holds afterwards goes straight to GateStandards and is not stored as the
    // channel's own search range.
    td.searchStart = -1.0;
    td.searchStop = 1.0;
    td.gateSpan = line.calibration.gateSpan;
    td.gateShape = GateShapeName(line.calibration.gateShape);
    wiz::CMeasurePlate plate(&m, runner.Sheet(), line.standards.plate);
    plate.plateThickness = line.holder.holderLength;
    plate.lengthUnit = line.holder.lengthUnit;
    wiz::CMeasureEmpty empty(&m, runner.Sheet(), line.standards.empty);
    empty.lastPage = true;
    // What a refused calibration gives back: the standards the previous calibration uses.
    KeptCalibration kept(line);
    const int n0 = wiz::ReadPointCount(m);
    SizeAll(line.standards.plate, n0);
    SizeAll(line.standards.empty, n0);
    wiz::CalibrationSheet sheet{"Gated Calibration", {&td, &plate, &empty}};
    if (runner.Run(sheet) == wiz::kSheetCancel) {
        return false;
    }
    line.ShowStatus("Calculating calibration coefficients", "Free-space calibration");
    CalibrationTerms& c = line.calibration;
    c.gateShape = line.GateShapeFromText(td.gateShape);
    c.gateSpan = td.gateSpan;
    line.holder.holderLength = plate.plateThickness;
    if (plate.lengthUnit >= 0) {
        line.holder.lengthUnit = plate.lengthUnit;
    }
    op::WaitCursor wait;
    try {
        // The true asks for the reverse standards too. transmissionsAtZero keeps its default of
        // false, so the transmission centres are searched for on the empty fixture.
        GateStandards(line, td.searchStart, td.searchStop, ReadPoints(m), true);
        Check(m.SetS11());
        Check(m.Continous());
    } catch (const Refused& failure) {
        // GateStandards switches the gate off as its last request, so a refusal before that can
        // leave it on. The answer is not checked, because a failure is already being handled.
        m.GateOff();
        kept.Restore();
        line.CloseStatusDialog();
        op::Current().MessageBox(failure.message, "Gated resp/isol", op::kOk);
        return false;
    }
    // Set after the last checked request, so a refusal cannot leave the channel marked as
    // calibrated or armed.
    c.calibratedAtFixture = true;
    c.gatedCalArmed = true;
    line.CloseStatusDialog();
    op::Current().MessageBox(kApplied, "Gated resp/isol", op::kOk);
    return true;
}

} // namespace velloran::calibration
