// The calibration menu's frame: the document's checks, the channel's calibration sequence
// run through the program's calibration sheet, and the chart refreshed after it. The
// sequences report their own failures and keep the previous calibration when they fail.

#include "app/document/TamrixDocCalibration.h"

#include "app/document/CallWizardRunner.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/Line.h"
#include "platform/operator/Operator.h"
#include "setup/line/calibration/CalibrationSequences.h"
#include "setup/line/calwizard/CalToModify.h"
#include "setup/line/calwizard/CalibrationSheet.h"
#include "setup/line/calwizard/SaveCalibration.h"

namespace op = velloran::op;
namespace wiz = velloran::calwizard;

bool DocumentCalSetHost::VerifyInstrumentSettings(const std::string& message) {
    return line_.VerifyInstrumentSettings(message, false, false);
}

bool DocumentCalSetHost::CheckCalibration(bool skipSelection) {
    if (line_.CheckCalibration(skipSelection))
        return true;
    // An analyzer that could not be asked is told as such (nothing when it was asked).
    line_.TellInstrumentFailure("Trigger Measurement");
    return false;
}

bool DocumentCalSetHost::HasNamedCalSets() const {
    return line_.InstrumentModule().has(CLine::ModuleCapability::NamedCalSets);
}

int DocumentCalSetHost::ReadInterpolation() const {
    return document_.GetProfile().GetInt("Preferences", "Interpolation", 0);
}

void DocumentCalSetHost::SaveInterpolation(int on) {
    document_.GetProfile().WriteInt("Preferences", "Interpolation", on);
}

void DocumentCalSetHost::SetWindowsVisible(bool visible) {
    if (visible) {
        document_.Host().ShowMainWindow();
    } else {
        document_.Host().HideMainWindow();
    }
}

bool RunSelectCalSetSheet(CLine& line, wiz::CalSetHost& host, wiz::WizardRunner& runner,
                          const std::string& prompt) {
    if (!line.instrument) {
        return true;
    }
    wiz::CCalToModify page(line.instrument, host, runner.Sheet());
    page.instruction = prompt;
    page.message = "Select a cal Set";
    page.LoadCalSetList();
    wiz::CalibrationSheet sheet;
    sheet.caption = "Select Cal Set";
    sheet.pages.push_back(&page);
    sheet.wizardMode = false;
    return runner.Run(sheet) != wiz::kSheetCancel;
}

bool CTamrixDoc::RunCalSetSelection(CLine& line, const std::string& prompt) {
    // Without a sheet nothing is chosen; the caller tells what the measurement needs.
    velloran::calwizard::WizardRunner* wizard = host_->CalibrationRunner();
    if (wizard == nullptr) {
        return false;
    }
    DocumentCalSetHost calSetHost(*this, line);
    CallWizardRunner runner(*wizard, prompt);
    return RunSelectCalSetSheet(line, calSetHost, runner, prompt);
}

bool CTamrixDoc::AskCalSetLocation(bool freeText, std::string& chosen) {
    velloran::calwizard::WizardRunner* wizard = host_->CalibrationRunner();
    if (wizard == nullptr) {
        // The operator asked for the upload: say why it does not happen.
        ShowMessageBox("Upload Calibration is not available in this version.", "Lumex",
                       op::kOk | op::kIconExclamation);
        return false;
    }
    CallWizardRunner runner(*wizard);
    // No analyzer for the page: the channel creates the cal set itself once it has the name.
    wiz::CSaveCalibration page(nullptr, runner.Sheet());
    page.descriptionMode = freeText;
    wiz::CalibrationSheet sheet;
    sheet.caption = "Upload Calibration";
    sheet.pages.push_back(&page);
    if (runner.Run(sheet) == wiz::kSheetCancel) {
        return false;
    }
    chosen = page.description; // a location is handed back as its number already
    return true;
}

// ---- The sequences of the entries -----------------------------------------------------------

bool CTamrixDoc::GatedResponseIsolationSequence(CLine& line, wiz::CalSetHost& host,
                                                wiz::WizardRunner& runner) {
    return velloran::calibration::PerformGatedResponseIsolationCal(line, host, runner);
}

bool CTamrixDoc::GrlFromCalSetSequence(CLine& line, wiz::CalSetHost& host,
                                       wiz::WizardRunner& runner) {
    return velloran::calibration::PerformGrlFromCalSet(line, host, runner, false);
}

bool CTamrixDoc::OneTierGrlSequence(CLine& line, wiz::CalSetHost&, wiz::WizardRunner& runner) {
    return velloran::calibration::PerformOneTierGrl(line, runner);
}

bool CTamrixDoc::TransmissionResponseIsolationSequence(CLine& line, wiz::CalSetHost&,
                                                       wiz::WizardRunner& runner) {
    return velloran::calibration::PerformTransmissionResponseIsolationCal(line, runner);
}

bool CTamrixDoc::CorrugatedResponseSequence(CLine& line, wiz::CalSetHost&,
                                            wiz::WizardRunner& runner) {
    return velloran::calibration::CalibrateCorrugatedWaveguide(line, runner);
}
