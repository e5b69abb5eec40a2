#pragma once
// The cal-set page: lists the analyzer's cal sets, recalls the one chosen and makes it the
// starting calibration, or runs the analyzer's own calibration wizard.

#include "setup/line/calwizard/CalSetHost.h"
#include "setup/line/calwizard/WizardSheet.h"

#include <string>
#include <vector>

class IMeas;

namespace velloran::calwizard {

class CCalToModify {
public:
    CCalToModify(IMeas* meas, CalSetHost& host, WizardSheet& sheet)
        : meas_(meas), host_(host), sheet_(sheet) {}

    // Empties the list and fills it from the analyzer's comma-separated list (pieces trimmed,
    // empty ones dropped). False when the analyzer gives no list; the list then stays empty.
    bool LoadCalSetList(IMeas* meas = nullptr);

    // Page activation: Next enabled; the check box shown (and set from the profile) only for
    // modules with named cal sets, "Cal Wizard" likewise.
    void OnSetActive();
    // Page left: the check box saved, the selection remembered.
    void OnKillActive();
    // Next in a wizard: true when the chosen cal set was recalled, matches the channel and
    // passes its calibration check, and was copied as the starting cal set.
    bool OnWizardNext();
    // OK of the plain "Select Cal Set" sheet: true when a cal set was made or recalled and
    // matches the channel.
    bool AcceptSelection();
    // "Cal Wizard": the analyzer's own calibration wizard, then the sheet closes with OK.
    void OnCalWizard();

    // The text passed to the analyzer for a listed name: after its first ":", else whole.
    static std::string CalSetGuid(const std::string& name);

    std::string instruction;
    std::string message;
    std::vector<std::string> calSets;
    int selectedIndex = 0; // -1 = none
    std::string selectedName;
    bool wizardDone = false;
    bool interpolationOn = false;
    bool interpolationVisible = false; // also "Cal Wizard"
    bool calWizardEnabled = true;

private:
    std::string SelectedText() const;
    // RecallCalSet of the selected name; false (the operator told) when incompatible.
    bool Recall();

    IMeas* meas_;
    CalSetHost& host_;
    WizardSheet& sheet_;
};

} // namespace velloran::calwizard
