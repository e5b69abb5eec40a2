/*
 * Turns the analyzer's list of cal sets into a choice and makes the chosen one the calibration to
 * start from. The list is filled first, page activation then brings the selection within it, and
 * Next or OK has the analyzer recall the chosen set before the channel is compared with it. Next
 * goes further than OK and also makes a copy. The analyzer's own wizard is the other way through:
 * it refreshes the list and, when it succeeds, sets a flag that lets OK pass without a recall.
 */
#include "setup/line/calwizard/CalToModify.h"

#include "instruments/core/IMeas.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/com/BStr.h"
#include "platform/operator/Operator.h"
#include "setup/line/calwizard/RyvexConnection.h"

namespace velloran::calwizard {
namespace {
constexpr const char* kIncompatible =
    "The selected Cal Set isn't compatible with the instrument settings.";
constexpr const char* kIncompatibleCaption = "Incompatible CalSet";
constexpr const char* kMismatch = "The selected Cal Set doesn't match instrument settings";
constexpr const char* kRefused = "The analyzer did not carry out the request. The cal set was "
                                 "not made the starting calibration.";
constexpr const char* kRefusedCaption = "Cal Set";
constexpr int kCalSetKindCopy = 243;
} // namespace

bool CCalToModify::LoadCalSetList(IMeas* meas) {
    IMeas* m = meas != nullptr ? meas : meas_;
    calSets.clear();
    if (m == nullptr) {
        return false;
    }
    com::BSTR list = nullptr;
    const int r = m->GetCalSetList(&list);
    // Converted and freed before r is tested, so a refused call releases its string too.
    const std::string text = com::ansiFromBstr(list);
    com::SysFreeString(list);
    if (r != 0) {
        return false;
    }
    SplitString(text, ",", calSets);
    return true;
}

void CCalToModify::OnSetActive() {
    sheet_.SetWizardButtons(kNext);
    // An index past the end falls back to the first set: 5 with three sets listed becomes 0. With
    // an empty list it becomes -1, for which SelectedText gives an empty name.
    if (selectedIndex >= static_cast<int>(calSets.size())) {
        selectedIndex = calSets.empty() ? -1 : 0;
    }
    interpolationVisible = host_.HasNamedCalSets();
    if (interpolationVisible) {
        interpolationOn = host_.ReadInterpolation() != 0;
    }
}

void CCalToModify::OnKillActive() {
    if (interpolationVisible) {
        host_.SaveInterpolation(interpolationOn ? 1 : 0);
    }
}

std::string CCalToModify::CalSetGuid(const std::string& name) {
    const auto colon = name.find(':');
    // The first colon alone splits the name, so A:B:C gives B:C.
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string CCalToModify::SelectedText() const {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(calSets.size())) {
        return {};
    }
    return calSets[static_cast<size_t>(selectedIndex)];
}

bool CCalToModify::Recall() {
    // The module may hand back another string in its place: free whatever it leaves.
    com::BSTR text = com::bstrFromAnsi(CalSetGuid(selectedName));
    const int r = meas_->RecallCalSet(&text);
    com::SysFreeString(text);
    if (r == 1) {
        op::Current().MessageBox(kIncompatible, kIncompatibleCaption,
                                 op::kOk | op::kIconExclamation);
        return false;
    }
    if (r != 0) {
        op::Current().MessageBox(kRefused, kRefusedCaption, op::kOk | op::kIconExclamation);
        return false;
    }
    return true;
}

// The interpolation choice is saved before the steps that can fail, so it is kept even when the
// page stays.
bool CCalToModify::OnWizardNext() {
    OnKillActive();
    if (meas_ == nullptr) {
        return false;
    }
    op::WaitCursor wait;
    selectedName = SelectedText();
    if (selectedName.empty() || !Recall()) {
        return false;
    }
    // These run after the recall, so that they judge the analyzer with the chosen set in place. A
    // mismatch skips the calibration check.
    if (!host_.VerifyInstrumentSettings(kMismatch) || !host_.CheckCalibration(true)) {
        return false;
    }
    // A module may answer the kind with "not this kind" and still make the copy (Dalqmod
    // does): the copy's own answer decides.
    meas_->SetCalSetKind(kCalSetKindCopy);
    if (meas_->SaveCalSet("copy") != 0) {
        op::Current().MessageBox(kRefused, kRefusedCaption, op::kOk | op::kIconExclamation);
        return false;
    }
    return true;
}

bool CCalToModify::AcceptSelection() {
    if (wizardDone) {
        return true;
    }
    selectedName = SelectedText();
    if (selectedName.empty() || meas_ == nullptr) {
        return false;
    }
    return Recall() && host_.VerifyInstrumentSettings(kMismatch);
}

void CCalToModify::OnCalWizard() {
    calWizardEnabled = false;
    const bool ryvex = IsRunningOnRyvex();
    if (ryvex) {
        host_.SetWindowsVisible(false);
    }
    // No instrument counts as a refusal, so the windows are still shown again and the operator is
    // told below.
    const int r = meas_ != nullptr ? meas_->RunCalWizard() : 1;
    if (ryvex) {
        host_.SetWindowsVisible(true);
    }
    LoadCalSetList();
    // Needs the refreshed list, since it tests the selected index against the list's size.
    OnSetActive();
    calWizardEnabled = true;
    // A wizard the analyzer did not run made no cal set: the sheet stays for a choice.
    if (r != 0) {
        op::Current().MessageBox(kRefused, kRefusedCaption, op::kOk | op::kIconExclamation);
        return;
    }
    // Set before PressOk, so that an AcceptSelection run from that OK returns true without
    // recalling a set.
    wizardDone = true;
    sheet_.PressOk();
}

} // namespace velloran::calwizard
