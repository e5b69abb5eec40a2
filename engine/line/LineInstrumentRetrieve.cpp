// The arbitrary-backed retrieve, the cal-set upload with the operator's choice of set and the
// stacked model's dialog with its two measurements.

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"

#include <memory>

namespace {
void Resize(CData& data, int points) {
    data.RemoveAll();
    data.SetSize(points < 0 ? 0 : points);
}
} // namespace

bool CLine::RetrieveArbitraryBacked() {
    std::unique_ptr<BackingStepDialog> dialog = Host().CreateBackingStepDialog();
    if (!dialog) {
        return false; // no step dialog in this program
    }
    measured.s21.RemoveAll();
    measured.s12.RemoveAll();
    if (!dialog || !instrument || instrument->SetS11() != 0) {
        return false;
    }
    dialog->SetCaption("Retrieve measurements");
    // Only a backing of this sweep counts as done: a full S22 array of another model's
    // measurement is no backing.
    if (hasMeasurement != 0 && options.measuredModel == 4 &&
        measured.s22.GetSize() == sweep.numPoints) {
        dialog->SetBackingMeasured();
    }
    dialog->Show();
    // One step: prompt, read into target; false when the retrieve must end.
    auto step = [&](CData& target, const char* prompt, bool& cancelled) {
        Resize(target, sweep.numPoints);
        dialog->Hide();
        if (!PromptRetrieve(prompt)) {
            return false;
        }
        PumpMessages();
        if (instrument->RetMeas(&target) != 0) {
            cancelled = true; // a failed read ends the loop as Cancel does
        }
        dialog->Show();
        PumpMessages();
        return true;
    };
    bool cancelled = false;
    while (!dialog->CalculatePressed() && !dialog->CancelPressed() && !cancelled) {
        PumpMessages();
        if (dialog->BackingRequested()) {
            if (!step(measured.s22, "Obtain desired backing measurement and press OK", cancelled)) {
                return false;
            }
            dialog->ClearBackingRequest();
        }
        if (!cancelled && dialog->SampleRequested()) {
            if (!step(measured.s11, "Obtain desired backed sample measurement and press OK",
                      cancelled)) {
                return false;
            }
            dialog->ClearSampleRequest();
        }
    }
    return !cancelled && dialog->CalculatePressed() && !dialog->CancelPressed();
}

void CLine::UploadCalSet() {
    const bool freeText = InstrumentModule().has(ModuleCapability::NamedCalSets);
    std::string chosen;
    if (!Host().AskCalSetLocation(freeText, chosen)) {
        return;
    }
    if (!freeText) {
        // "Cal Set :3" -> "3"
        const auto colon = chosen.find(':');
        chosen = colon == std::string::npos ? chosen : chosen.substr(colon + 1);
    }
    DownloadCalSetNamed(chosen);
}

bool CLine::EditStackSetup(bool measuring) {
    if (measuring && instrument && instrument->SetS21() != 0) {
        return false;
    }
    StackSettings settings;
    settings.sampleThickness = holder.sampleThickness;
    settings.backingThickness = holder.backingThickness;
    settings.dielectricThickness = holder.dielectricThickness;
    settings.backingEpsReal = holder.backingEpsReal;
    settings.backingEpsImag = holder.backingEpsImag;
    settings.dielectricEpsReal = holder.dielectricEpsReal;
    settings.dielectricEpsImag = holder.dielectricEpsImag;
    settings.lengthUnit = holder.lengthUnit;
    settings.portCorrectionLength = corrections.portCorrectionLength;
    settings.portCorrection = corrections.portCorrection;
    settings.recalculate = !measuring;
    if (!Host().RunStackDialog(*this, settings)) {
        return false;
    }
    holder.sampleThickness = settings.sampleThickness;
    holder.backingThickness = settings.backingThickness;
    holder.dielectricThickness = settings.dielectricThickness;
    holder.backingEpsReal = settings.backingEpsReal;
    holder.backingEpsImag = settings.backingEpsImag;
    holder.dielectricEpsReal = settings.dielectricEpsReal;
    holder.dielectricEpsImag = settings.dielectricEpsImag;
    corrections.portCorrectionLength = settings.portCorrectionLength;
    corrections.portCorrection = settings.portCorrection;
    return true;
}

bool CLine::MeasureStack(bool withDielectric) {
    // Each stack keeps its forward transmission where the model reads it and its reverse in the
    // array beside it.
    CData& forward = withDielectric ? measured.s21 : measured.s11;
    CData& reverse = withDielectric ? measured.s12 : measured.s22;
    Resize(forward, sweep.numPoints);
    Resize(reverse, sweep.numPoints);
    if (!instrument) {
        return false;
    }
    ShowStatus("Measuring S21.", "Measure");
    bool ok = instrument->SetS21() == 0 && instrument->MeasStd(&forward) == 0;
    if (ok) {
        ShowStatus("Measuring S12.", "Measure");
        ok = instrument->SetS12() == 0 && instrument->RetMeas(&reverse) == 0;
    }
    CloseStatusDialog();
    return ok;
}
