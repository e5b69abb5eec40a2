#pragma once
// The document's calibration sheets during a call from another program: a sheet waits for the
// operator, so it runs only in a call that may wait (op::OperatorWait); in any other call it
// is refused as its Cancel would be, and the call's answer names it, with the reason the
// sheet was to be shown for when the caller gives one.

#include "setup/line/calwizard/CalibrationSheet.h"

#include <string>
#include <utility>

class CallWizardRunner final : public velloran::calwizard::WizardRunner {
public:
    explicit CallWizardRunner(velloran::calwizard::WizardRunner& runner, std::string reason = {})
        : runner_(runner), reason_(std::move(reason)) {}
    int Run(velloran::calwizard::CalibrationSheet& sheet) override;
    velloran::calwizard::WizardSheet& Sheet() override { return runner_.Sheet(); }

private:
    velloran::calwizard::WizardRunner& runner_;
    std::string reason_;
};
