/*
 * Lists the analyzer's cal sets and, on Next, recalls the chosen one and checks it against the
 * channel. LoadCalSetList fills calSets, OnSetActive brings selectedIndex into its range, and
 * OnWizardNext uses both. The name left in recalled tells the calibration code which cal set the
 * wizard made active.
 */
#include "methods/arch/wizard/ArchCalSetPage.h"

#include "instruments/core/IMeas.h"
#include "methods/arch/channel/Arch.h"
#include "platform/com/BStr.h"
#include "platform/operator/Operator.h"

#include <algorithm>

namespace velloran::arch {
namespace {

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The name the analyzer recalls: after the description's " :" (its first colon), else all.
std::string CalSetName(const std::string& item) {
    // Only the first colon splits: "Wide : A:2" gives "A:2".
    const auto colon = item.find(':');
    return Trimmed(colon == std::string::npos ? item : item.substr(colon + 1));
}

} // namespace

bool ArchCalSetPage::LoadCalSetList() {
    calSets.clear();
    IMeas* meas = channel_.GetInstrument();
    if (meas == nullptr)
        return false;
    com::BSTR list = nullptr;
    const int r = meas->GetCalSetList(&list);
    // The text is copied before the string is freed, and freed before the result is checked, so
    // the failing path releases it too.
    const std::string text = com::ansiFromBstr(list);
    com::SysFreeString(list);
    if (r != 0)
        return false;
    std::size_t at = 0;
    // For "A, ,B" the loop takes "A", drops the blank item and takes "B"; at is then 6, past the
    // size of 5. A missing last comma counts as one at the end of the text.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = Trimmed(text.substr(at, comma - at));
        if (!item.empty())
            calSets.push_back(item);
        at = comma + 1;
    }
    return true;
}

void ArchCalSetPage::OnSetActive() {
    sheet_.SetWizardButtons(velloran::calwizard::kNext);
    // An index beyond a shorter list returns to the first entry; -1 stays as it is.
    if (selectedIndex >= static_cast<int>(calSets.size()))
        selectedIndex = calSets.empty() ? -1 : 0;
    namedCalSetControlsVisible = channel_.IsModule5F6A();
}

bool ArchCalSetPage::OnWizardNext() {
    IMeas* meas = channel_.GetInstrument();
    if (meas == nullptr || selectedIndex < 0 || selectedIndex >= static_cast<int>(calSets.size()))
        return false;
    op::WaitCursor wait;
    const std::string chosen = CalSetName(calSets[static_cast<std::size_t>(selectedIndex)]);
    com::BSTR name = com::bstrFromAnsi(chosen);
    const int r = meas->RecallCalSet(&name);
    com::SysFreeString(name);
    // Set before the checks below, because the analyzer has switched cal sets even if they keep
    // the page.
    recalled = r == 0 ? chosen : std::string();
    if (r != 0) {
        op::Current().MessageBox("The selected Cal Set isn't compatible with the instrument "
                                 "settings.",
                                 "Incompatible CalSet", op::kOk | op::kIconExclamation);
        return false;
    }
    return channel_.VerifyInstrumentSettings("The selected Cal Set doesn't match instrument "
                                             "settings",
                                             false) &&
           channel_.CheckTwoPortCal();
}

} // namespace velloran::arch
