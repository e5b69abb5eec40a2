#pragma once
// The arch wizard's cal-set page: lists the analyzer's cal sets, makes the chosen one active,
// and lets the wizard on only when the analyzer's sweep is the channel's and a two-port
// calibration is on. Its "Cal Wizard" button and "Interpolation On" box are offered only with
// the modules that keep cal sets by name.

#include "setup/line/calwizard/WizardSheet.h"

#include <string>
#include <vector>

class CArch;
class IMeas;

namespace velloran::arch {

class ArchCalSetPage {
public:
    ArchCalSetPage(CArch& channel, velloran::calwizard::WizardSheet& sheet)
        : channel_(channel), sheet_(sheet) {}

    // The list from the channel's analyzer: comma-separated items, each trimmed, empty ones
    // dropped. False (list empty) when the analyzer gives none.
    bool LoadCalSetList();
    // Next only; the extra controls shown for modules with named cal sets.
    void OnSetActive();
    // True when the chosen cal set was recalled, matches the channel's sweep and a two-port
    // calibration is on; otherwise the operator was told and the page stays.
    bool OnWizardNext();

    std::string instruction = "Select the Cal Set to be used.";
    std::string message;
    std::vector<std::string> calSets;
    int selectedIndex = 0; // -1 = none
    std::string recalled;  // the name of the cal set Next made active; empty before
    bool namedCalSetControlsVisible = false;

private:
    CArch& channel_;
    velloran::calwizard::WizardSheet& sheet_;
};

} // namespace velloran::arch
