// Whether a stored measurement can be recalculated, and the Define Measurement sheet.

#include "engine/line/Line.h"
#include "platform/operator/Operator.h"

// Page numbers are those of a sheet without the port page. A request for page 3 opens page 4 when
// the analyzer has four ports and page 3 when it has two; a remembered page is used unshifted.
void CLine::ShowSetupSheet(int page) {
    int shown = page;
    if (page == -1) {
        shown = lastSetupPage; // -1 again: the sheet keeps its own page
    } else if (Host().PortCount() > 2) {
        shown = page + 1; // the port page follows the band table
    }
    Host().ShowSetupSheet(*this, shown);
}

// Stops at the first check that fails. The first two also open the setup sheet, yet still return
// false, so the operator has to ask for the recalculation again after correcting the value.
bool CLine::CanRecalculate() {
    auto refuse = [](const char* text) {
        velloran::op::Current().MessageBox(text, "Recalculate", velloran::op::kOk);
        return false;
    };
    if (holder.sampleThickness <= 0) {
        refuse("The sample thickness must be greater than zero.");
        ShowSetupSheet(3);
        return false;
    }
    if (holder.CutsOff(sweep.startFrequency * GetFrequencyFactor(sweep.startUnit))) {
        refuse("The cutoff frequency must be less than the start frequency.");
        ShowSetupSheet(3);
        return false;
    }
    if (hasMeasurement == 0) {
        return refuse("There is not a valid measurement to recalculate.");
    }
    const bool reflectionOnly =
        options.measuredModel == 3 || options.measuredModel == 4 || options.measuredModel == 5;
    bool accepted = true;
    // A model is accepted when the stored arrays hold what it reads. Data measured for model 4
    // also serves model 3, but not the reverse; model 1 also refuses forward-only data.
    switch (options.model) {
    case 0:
    case 2:
        accepted = !reflectionOnly;
        break;
    case 1:
        accepted = options.forwardOnly == 0 && !reflectionOnly;
        break;
    case 3:
        accepted = options.measuredModel == 3 || options.measuredModel == 4;
        break;
    case 4:
        accepted = options.measuredModel == 4;
        break;
    case 5:
        accepted = options.measuredModel == 5;
        break;
    default:
        accepted = true;
        break;
    }
    if (!accepted) {
        return refuse("The measurement made does not contain the data required by the selected "
                      "model.");
    }
    return true;
}
