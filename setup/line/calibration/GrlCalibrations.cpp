// The two gated reflect-line calibrations: the wizard of the standards, then the channel's
// GRL computation, then the operator's choice of the gated correction.

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/calibration/CalibrationSequences.h"
#include "setup/line/calibration/SequenceSteps.h"
#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/RawStandard.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/TimeDomainParameters.h"

#include <memory>
#include <optional>

namespace velloran::calibration {
namespace {
namespace wiz = velloran::calwizard;

constexpr int kCalSetKindFixture = 100;
constexpr int kCalSetKindIdeal = 121;
constexpr int kDefaultPoints = 1601;
constexpr const char* kNotSupported = "This menu item is not supported by your analyzer/card.";
constexpr const char* kApply =
    "Do you want to apply the gated response isolation cal to your measurement?  You can "
    "select/unselect this option from the Measure|Free-space calibration menu.";

// Holds the pages together with the sheet that shows them. The sheet keeps plain pointers to these
// members, so the object must stay where it was built for as long as the sheet is in use.
struct GrlWizard {
    GrlWizard(CLine& line, WizardRunner& runner, CalSetHost* host, bool oneTier)
        : td(runner.Sheet()), plate(line.instrument, runner.Sheet(), line.standards.plate),
          empty(line.instrument, runner.Sheet(), line.standards.empty),
          save(line.instrument, runner.Sheet()) {
        const CalibrationTerms& c = line.calibration;
        // With a host the cal set page goes in first, giving the order calSet, td, plate, empty,
        // save; without one the sheet begins at td. RunGrl counts on this order when it picks a
        // start page.
        if (host != nullptr) {
            calSet = std::make_unique<wiz::CCalToModify>(line.instrument, *host, runner.Sheet());
            calSet->instruction = "Select a Cal Set from the list or click on the Wizard Button "
                                  "to perform a new calibration.";
            calSet->message = "Select the cal set to be converted to a freespace cal set.";
            calSet->LoadCalSetList();
            sheet.pages.push_back(calSet.get());
        }
        td.searchStart = c.tdSearchStart;
        td.searchStop = c.tdSearchStop;
        td.gateSpan = c.gateSpan;
        td.gateShape = GateShapeName(c.gateShape);
        td.showTestSetStart = oneTier;
        td.testSetStart = c.testSetStart;
        plate.plateThickness = line.holder.holderLength;
        plate.lengthUnit = line.holder.lengthUnit;
        save.descriptionMode = line.InstrumentModule().has(CLine::ModuleCapability::NamedCalSets);
        sheet.caption = "Freespace Calibration";
        sheet.pages.insert(sheet.pages.end(), {&td, &plate, &empty, &save});
    }

    // The operator's values into the channel.
    void TakeBack(CLine& line) const {
        // Overwrites the channel's terms in place. RunGrl holds a KeptCalibration from before
        // this, which is what undoes the change if the computation fails.
        CalibrationTerms& c = line.calibration;
        c.tdSearchStart = td.searchStart;
        c.tdSearchStop = td.searchStop;
        c.gateSpan = td.gateSpan;
        c.gateShape = line.GateShapeFromText(td.gateShape);
        c.timeDomainChosen = true;
        // The test set start is shown in the one-tier case; otherwise the channel keeps its own
        // value.
        if (td.showTestSetStart) {
            c.testSetStart = td.testSetStart;
        }
        c.calSetName = save.description;
        line.holder.holderLength = plate.plateThickness;
        if (plate.lengthUnit >= 0) {
            line.holder.lengthUnit = plate.lengthUnit;
        }
    }

    std::unique_ptr<wiz::CCalToModify> calSet;
    wiz::CTimeDomainParameters td;
    wiz::CMeasurePlate plate;
    wiz::CMeasureEmpty empty;
    wiz::CSaveCalibration save;
    wiz::CalibrationSheet sheet;
};

// The question is also the setting: a zero answer leaves the analyzer on the fixture kind, and the
// callers carry on from there. When this returns true the operator has already been told.
bool NotSupported(IMeas& m) {
    if (m.SetCalSetKind(kCalSetKindFixture) != 0) {
        op::Current().MessageBox(kNotSupported, "Lumex", op::kOk);
        return true;
    }
    return false;
}

bool RunGrl(CLine& line, WizardRunner& runner, CalSetHost* host, bool unattended, int n0) {
    IMeas& m = *line.instrument;
    // Taken before the wizard is built and the arrays are resized, so it holds the channel as the
    // previous calibration left it.
    KeptCalibration kept(line);
    auto restore = [&] { kept.Restore(); };
    std::optional<op::WaitCursor> wait;
    wait.emplace();
    GrlWizard w(line, runner, host, host == nullptr);
    SizeAll(line.standards.plate, n0);
    SizeAll(line.standards.empty, n0);
    // Index 1 is td, as the cal set page has index 0 when there is a host. Skipping that page
    // takes a host, an unattended run and a zero answer from TwoPortOn together.
    if (host != nullptr && unattended && m.TwoPortOn() == 0) {
        w.sheet.startPage = 1;
    }
    if (runner.Run(w.sheet) == calwizard::kSheetCancel) {
        // The channel goes back first, so SetupInstrument runs on the earlier terms and not on
        // what was resized for the wizard.
        restore();
        line.SetupInstrument();
        m.GateOff();
        return false;
    }
    line.KeepCalStandards();
    w.TakeBack(line);
    wait.reset();
    // The computation shows its own status window and tells the operator of a refusal; what
    // the wizard changed goes back with it.
    if (!line.ComputeGrl(host == nullptr)) {
        restore();
        return false;
    }
    // A No changes just gatedCalArmed; the calibration itself stands either way.
    const bool apply =
        op::Current().MessageBox(kApply, "Gated resp/isol", op::kYesNo) == op::kAnswerYes;
    CalibrationTerms& c = line.calibration;
    c.gatedCalArmed = apply;
    c.calibratedAtFixture = true;
    c.grlCalDone = true;
    return true;
}
} // namespace

bool PerformGrlFromCalSet(CLine& line, CalSetHost& host, WizardRunner& runner, bool unattended) {
    if (!line.instrument || NotSupported(*line.instrument)) {
        return false;
    }
    int n = line.sweep.numPoints;
    // A refused read may still have written to n, and a count below 1 cannot size the arrays; in
    // both cases the sweep's own count is used.
    if (line.instrument->ReadNumPoints(&n) != 0 || n < 1) {
        n = line.sweep.numPoints;
    }
    return RunGrl(line, runner, &host, unattended, n);
}

bool PerformOneTierGrl(CLine& line, WizardRunner& runner) {
    if (!line.instrument || NotSupported(*line.instrument)) {
        return false;
    }
    IMeas& m = *line.instrument;
    // The kind changes from fixture to ideal before the save, so "perfect" is saved with the ideal
    // kind selected. A refusal here ends the run before RunGrl has touched the channel.
    if (m.SetCalSetKind(kCalSetKindIdeal) != 0) {
        op::Current().MessageBox(kNoIdealCalSet, "Lumex", op::kOk);
        return false;
    }
    if (m.SaveCalSet("perfect") != 0) {
        op::Current().MessageBox(kAnalyzerRefused, "Lumex", op::kOk);
        return false;
    }
    int n = kDefaultPoints;
    if (m.ReadNumPoints(&n) != 0 || n < 1) {
        n = kDefaultPoints;
    }
    return RunGrl(line, runner, nullptr, false, n);
}

} // namespace velloran::calibration
