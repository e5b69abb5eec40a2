// The response calibration of a corrugated circular waveguide kit: an ideal calibration whose
// reflection and transmission tracking are replaced by the measured plate and empty fixture.

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"
#include "setup/line/calibration/CalibrationSequences.h"
#include "setup/line/calibration/SequenceSteps.h"
#include "setup/line/calwizard/RawStandard.h"
#include "setup/line/calwizard/SaveCalibration.h"
#include "setup/line/calwizard/SwissTo12MeasureStds.h"

#include <array>

namespace velloran::calibration {
namespace {
namespace wiz = velloran::calwizard;
enum Term { ED11, ER11, ES11, EX21, ET21, EL21, EX12, ET12, EL12, ED22, ER22, ES22 };
constexpr int kCalSetKindIdeal = 121;
constexpr int kCalSetKindCopy = 243;
constexpr const char* kCaption = "Response Cal";
} // namespace

bool CalibrateCorrugatedWaveguide(CLine& line, WizardRunner& runner) {
    if (!line.instrument) {
        op::Current().MessageBox("This function requires an instrument.", "Instrument", op::kOk);
        return false;
    }
    IMeas& m = *line.instrument;
    op::WaitCursor wait;
    if (m.SetCalSetKind(kCalSetKindIdeal) != 0) {
        op::Current().MessageBox(kNoIdealCalSet, kCaption, op::kOk);
        return false;
    }
    if (m.SaveCalSet("Perfect") != 0) {
        op::Current().MessageBox(kAnalyzerRefused, kCaption, op::kOk);
        return false;
    }
    const int n0 = wiz::ReadPointCount(m);
    TwoPortData empty;
    TwoPortData plate;
    SizeAll(empty, n0);
    SizeAll(plate, n0);
    wiz::CSwissTo12MeasureStds standards(&m, runner.Sheet(), empty, plate);
    wiz::CSaveCalibration save(&m, runner.Sheet(), wiz::CSaveCalibration::kDialogResponseCal);
    save.descriptionMode = line.InstrumentModule().has(CLine::ModuleCapability::NamedCalSets);
    wiz::CalibrationSheet sheet{kCaption, {&standards, &save}};
    if (runner.Run(sheet) == wiz::kSheetCancel) {
        return false;
    }
    // Staged: the channel's terms and name change only with a completed download.
    std::array<CData, 12> t;
    try {
        Check(m.SetCalSetKind(kCalSetKindCopy));
        Check(m.SaveCalSet(save.description.substr(0, 199).c_str()));
        const int n = ReadPoints(m);
        for (CData& a : t) {
            a.SetSize(n);
        }
        Check(m.UploadTwoPortCal(&t[ED11], &t[ER11], &t[ES11], &t[EX21], &t[ET21], &t[EL21],
                                 &t[EX12], &t[ET12], &t[EL12], &t[ED22], &t[ER22], &t[ES22]));
        for (const CData* a : {&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8], &t[9],
                               &t[10], &t[11], &plate.s11, &plate.s22, &empty.s21, &empty.s12}) {
            Check(a->GetSize() >= n);
        }
        const bool forwardOnly = line.options.forwardOnly != 0;
        // The empty fixture's transmission holds the holder's air as well: the tracking is
        // what it is at the sample's faces, where the kit's calculation takes the sample.
        const CFreqList f = ReadFrequencies(m, n);
        const CData forward = ResponseAtFaces(line, empty.s21, t[EX21], f, n);
        const CData reverse = ResponseAtFaces(line, empty.s12, t[EX12], f, n);
        for (int i = 0; i < n; ++i) {
            t[ER11][i] = CComplex::Sub(CComplex(0.0, 0.0), plate.s11[i]);
            t[ET21][i] = forward[i];
            if (!forwardOnly) {
                t[ER22][i] = CComplex::Sub(CComplex(0.0, 0.0), plate.s22[i]);
                t[ET12][i] = reverse[i];
            }
        }
        Check(m.DownloadTwoPortCal(&t[ED11], &t[ER11], &t[ES11], &t[EX21], &t[ET21], &t[EL21],
                                   &t[EX12], &t[ET12], &t[EL12], &t[ED22], &t[ER22], &t[ES22]));
        Check(m.CorrectionOn());
        Check(m.Continous());
    } catch (const Refused& failure) {
        op::Current().MessageBox(failure.message, kCaption, op::kOk);
        return false;
    }
    CalibrationTerms& c = line.calibration;
    c.calSetName = save.description;
    for (int k = 0; k < 12; ++k) {
        c.errorTerms[k] = std::move(t[static_cast<size_t>(k)]);
    }
    c.errorTermKind = ERROR_TERMS_TWO_PORT;
    // Gated standards were read under the correction this one replaces: normalising readings
    // made under it by them would serve a mixed correction. Another gated calibration makes
    // the gated correction available again.
    c.gatedCalArmed = false;
    c.calibratedAtFixture = false;
    return true;
}

} // namespace velloran::calibration
