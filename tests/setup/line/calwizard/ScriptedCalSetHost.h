#pragma once
// The document's side of the cal-set page, scripted: each check answers as told and counts.

#include "setup/line/calwizard/CalSetHost.h"

#include <string>
#include <vector>

namespace velloran::calwizard::testing {

struct ScriptedCalSetHost : CalSetHost {
    bool verifyPasses = true;
    bool checkPasses = true;
    bool namedCalSets = true;
    int interpolation = 0;
    std::vector<std::string> verifyMessages;
    std::vector<bool> checks; // skipSelection of every CheckCalibration
    std::vector<bool> visibility;

    bool VerifyInstrumentSettings(const std::string& message) override {
        verifyMessages.push_back(message);
        return verifyPasses;
    }
    bool CheckCalibration(bool skipSelection) override {
        checks.push_back(skipSelection);
        return checkPasses;
    }
    bool HasNamedCalSets() const override { return namedCalSets; }
    int ReadInterpolation() const override { return interpolation; }
    void SaveInterpolation(int on) override { interpolation = on; }
    void SetWindowsVisible(bool visible) override { visibility.push_back(visible); }
};

} // namespace velloran::calwizard::testing
