#pragma once
// A wizard runner without windows: it walks the pages as an operator would, running a script
// of steps, and records the buttons each page offered.

#include "methods/arch/wizard/ArchCalibrationWizard.h"

#include <functional>
#include <vector>

namespace archtest {

class ScriptedArchWizard : public velloran::arch::ArchWizardRunner,
                           private velloran::calwizard::WizardSheet {
public:
    using Step = std::function<bool(velloran::arch::ArchCalibrationSheet&)>;
    std::vector<Step> steps;
    int result = velloran::calwizard::kSheetOk;
    std::vector<int> buttons; // each SetWizardButtons, in order
    int nextPresses = 0;

    int Run(velloran::arch::ArchCalibrationSheet& sheet) override {
        for (Step& step : steps)
            if (!step(sheet))
                return velloran::calwizard::kSheetCancel;
        return result;
    }
    velloran::calwizard::WizardSheet& Sheet() override { return *this; }

    // The usual walk: cal set, time domain, empty measured (or skipped), plate measured.
    void StandardWalk(bool skipEmpty = false) {
        steps.push_back([](auto& s) {
            s.calSet.OnSetActive();
            return s.calSet.OnWizardNext();
        });
        steps.push_back([](auto& s) {
            s.timeDomain.OnSetActive();
            s.timeDomain.OnKillActive();
            return true;
        });
        steps.push_back([skipEmpty](auto& s) {
            s.empty.OnSetActive();
            if (skipEmpty) {
                s.empty.OnSkip();
                return true;
            }
            return s.empty.OnMeasure();
        });
        steps.push_back([](auto& s) {
            s.plate.OnSetActive();
            return s.plate.OnMeasure();
        });
    }

private:
    void SetWizardButtons(int b) override { buttons.push_back(b); }
    void PressNext() override { ++nextPresses; }
    void PressOk() override {}
};

} // namespace archtest
