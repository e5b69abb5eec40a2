/*
 * Settles the name of the new cal set, from free text or from a location picked in a list.
 * Activation loads the controls, leaving reads them back through TakeDescription, and with
 * createOnLeave set the analyzer is then asked to create the set.
 */
#include "setup/line/calwizard/SaveCalibration.h"

#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

namespace velloran::calwizard {
namespace {
constexpr const char* kDescriptionLabel = "Enter a description for the freespace cal set.";
constexpr const char* kLocationLabel =
    "Enter a location for the freespace cal set.  Not required if using a R604.";
// The waveguide kit's page names the cal set it makes, in both of its forms.
constexpr const char* kResponseCalLabel = "Enter a description for the new Cal Set:";
constexpr const char* kRefused = "The analyzer did not create the cal set. Choose another "
                                 "description or location, or cancel.";
constexpr const char* kCaption = "Calibration";
} // namespace

std::string CSaveCalibration::LocationName(int index) {
    return "Cal Set :" + std::to_string(index + 1);
}

void CSaveCalibration::OnSetActive() {
    sheet_.SetWizardButtons(lastPage ? kBack | kFinish : kNext);
    editText = description;
    if (descriptionMode) {
        label = kDescriptionLabel;
    } else {
        label = kLocationLabel;
        locationIndex = 0;
    }
    // Comes after the mode's label on purpose, since it replaces either one.
    if (dialogId == kDialogResponseCal)
        label = kResponseCalLabel;
}

void CSaveCalibration::TakeDescription() {
    if (descriptionMode) {
        // Free text is taken as typed, even when empty.
        description = editText;
    } else if (locationIndex >= 0 && locationIndex < 8) {
        const std::string location = LocationName(locationIndex);
        // Keeps what follows the colon: index 2 gives "Cal Set :3" and so "3". An index outside 0
        // to 7 leaves the description as it was.
        description = location.substr(location.find(':') + 1);
    }
}

bool CSaveCalibration::OnKillActive() {
    TakeDescription();
    if (!createOnLeave || meas_ == nullptr) {
        return true;
    }
    op::WaitCursor wait;
    if (meas_->CreateTwoPortCalSet(
            description.substr(0, static_cast<std::size_t>(kMaxNameLength)).c_str()) != 0) {
        op::Current().MessageBox(kRefused, kCaption, op::kOk | op::kIconExclamation);
        return false;
    }
    // Cleared after success, so leaving the page again does not create a second cal set.
    createOnLeave = false;
    return true;
}

} // namespace velloran::calwizard
