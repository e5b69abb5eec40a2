// The two-port transmission response/isolation calibration: isolation from the plate,
// response from the empty fixture moved to the sample faces, downloaded into a cal set the
// operator names, then the standards gated as the gated measurement reads the data: the
// reflections about the plate's peaks, the transmissions about 0 s.

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/calibration/CalibrationSequences.h"
#include "setup/line/calibration/SequenceSteps.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/RawStandard.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/TimeDomainParameters.h"

#include <optional>

namespace velloran::calibration {
namespace {
namespace wiz = velloran::calwizard;

constexpr const char* kCaption = "Isolation/Response Calibration";
constexpr const char* kNoInstrument = "This function requires an instrument.";

} // namespace

bool PerformTransmissionResponseIsolationCal(CLine& line, WizardRunner& runner) {
    if (!line.instrument) {
        op::Current().MessageBox(kNoInstrument, "Instrument", op::kOk);
        return false;
    }
    IMeas& m = *line.instrument;
    CalibrationTerms& c = line.calibration;
    KeptCalibration kept(line);
    auto restore = [&] { kept.Restore(); };

    std::optional<op::WaitCursor> wait;
    wait.emplace();
    wiz::CSaveCalibration save(&m, runner.Sheet());
    save.descriptionMode = line.InstrumentModule().has(CLine::ModuleCapability::NamedCalSets);
    wiz::CTimeDomainParameters td(runner.Sheet());
    td.searchStart = c.tdSearchStart;
    td.searchStop = c.tdSearchStop;
    td.gateSpan = c.gateSpan;
    td.gateShape = GateShapeName(c.gateShape);
    wiz::CMeasurePlate plate(&m, runner.Sheet(), line.standards.plate);
    plate.plateThickness = line.holder.holderLength;
    plate.lengthUnit = line.holder.lengthUnit;
    plate.allowOmitIsolation = true;
    wiz::CMeasureEmpty empty(&m, runner.Sheet(), line.standards.empty);
    empty.lastPage = true;
    const int n0 = wiz::ReadPointCount(m);
    SizeAll(line.standards.plate, n0);
    SizeAll(line.standards.empty, n0);
    for (CData* a :
         {&c.grlIsolationFwd, &c.grlIsolationRev, &c.grlTrackingFwd, &c.grlTrackingRev}) {
        a->SetSize(n0);
    }
    wait.reset();

    // One wizard: leaving the location page creates the cal set the standards then fill (the
    // page stays, with the operator told, when the analyzer refuses).
    save.lastPage = false;
    save.createOnLeave = true;
    wiz::CalibrationSheet wizard{kCaption, {&save, &td, &plate, &empty}};
    if (runner.Run(wizard) == wiz::kSheetCancel) {
        restore();
        line.SetupInstrument();
        return false;
    }
    if (save.createOnLeave) {
        restore(); // the wizard ended without creating the cal set
        op::Current().MessageBox(kAnalyzerRefused, "Calibration", op::kOk);
        return false;
    }
    c.calSetName = save.description;
    line.ShowStatus("Calculating calibration coefficients...", "Freespace calibration");
    c.tdSearchStart = td.searchStart;
    c.tdSearchStop = td.searchStop;
    c.gateSpan = td.gateSpan;
    c.gateShape = line.GateShapeFromText(td.gateShape);
    c.timeDomainChosen = true;
    line.holder.holderLength = plate.plateThickness;
    if (plate.lengthUnit >= 0) {
        line.holder.lengthUnit = plate.lengthUnit;
    }
    try {
        const int n = ReadPoints(m);
        const CFreqList f = ReadFrequencies(m, n);
        const TwoPortData& p = line.standards.plate;
        const TwoPortData& e = line.standards.empty;
        for (const CData* a : {&p.s21, &p.s12, &e.s21, &e.s12}) {
            Check(a->GetSize() >= n);
        }
        c.grlIsolationFwd.Copy(p.s21);
        c.grlIsolationRev.Copy(p.s12);
        c.grlTrackingFwd = ResponseAtFaces(line, e.s21, p.s21, f, n);
        c.grlTrackingRev = ResponseAtFaces(line, e.s12, p.s12, f, n);
        Check(line.BuildResponseIsolationCal(c.grlIsolationFwd, c.grlTrackingFwd, c.grlIsolationRev,
                                             c.grlTrackingRev));
        // Every standard gated as the gated measurement then reads its parameter, under the
        // terms just downloaded, the transmissions about 0 s: reflections read through a gate
        // about an earlier calibration's centre and normalised by ungated standards would
        // keep in the result what the gate took out of the sample's reading alone.
        GateStandards(line, c.tdSearchStart, c.tdSearchStop, n,
                      !line.Host().ForwardOnlyHardware(), true);
        Check(m.GateOff());
        Check(m.SetS21());
        Check(m.Continous());
    } catch (const Refused& failure) {
        m.GateOff();
        restore();
        line.CloseStatusDialog();
        op::Current().MessageBox(failure.message, "Calibration", op::kOk);
        return false;
    }
    line.CloseStatusDialog();
    // The gated standards make the gated correction available; only the operator's choice
    // ("Apply Gated Response/Isolation Cal") applies it on top of this calibration.
    line.calibration.calibratedAtFixture = true;
    return true;
}

} // namespace velloran::calibration
