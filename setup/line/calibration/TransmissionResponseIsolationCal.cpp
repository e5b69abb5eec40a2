// The two-port transmission response/isolation calibration: isolation from the plate,
// response from the empty fixture moved to the sample faces, downloaded into a cal set the
// operator names, then the transmission standards gated about time 0.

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

void Gate(CLine& line, int n) {
    IMeas& m = *line.instrument;
    CalibrationTerms& c = line.calibration;
    const double span = c.gateSpan * 1e-9;
    const bool forwardOnly = line.Host().ForwardOnlyHardware();
    TwoPortData plate = line.standards.plate;
    TwoPortData empty = line.standards.empty;
    Check(line.UploadPlateStandards());
    c.peakTimeS21 = 0.0;
    GatedRead(m, &IMeas::SetS21, 0.0, span, c.gateShape, plate.s21, n);
    if (!forwardOnly) {
        c.peakTimeS12 = 0.0;
        GatedRead(m, &IMeas::SetS12, 0.0, span, c.gateShape, plate.s12, n, false);
    }
    Check(line.UploadEmptyStandards());
    GatedRead(m, &IMeas::SetS21, 0.0, span, c.gateShape, empty.s21, n, false);
    if (!forwardOnly) {
        GatedRead(m, &IMeas::SetS12, 0.0, span, c.gateShape, empty.s12, n, false);
    }
    line.standards.plate = std::move(plate);
    line.standards.empty = std::move(empty);
}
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
        Gate(line, n);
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
