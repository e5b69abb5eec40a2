#pragma once
// What a calibration page may ask of the sheet that holds it.
//
// To add a sheet: implement the three operations; a page calls them only from its own
// handlers, on the UI thread.

namespace velloran::calwizard {

// Wizard buttons, combined with |.
enum WizardButton : int { kBack = 0x1, kNext = 0x2, kFinish = 0x4 };

class WizardSheet {
public:
    virtual ~WizardSheet() = default;
    // Enables exactly the buttons given (kBack | kNext ...); the others are disabled.
    virtual void SetWizardButtons(int buttons) = 0;
    // Moves on as if the operator pressed Next.
    virtual void PressNext() = 0;
    // Closes the sheet as if the operator pressed OK (or Finish).
    virtual void PressOk() = 0;
};

// A sheet that only remembers the buttons: the state of a page run without a window.
class ButtonsOnlySheet : public WizardSheet {
public:
    void SetWizardButtons(int buttons) override { buttons_ = buttons; }
    void PressNext() override { ++nextPresses_; }
    void PressOk() override { ++okPresses_; }
    int Buttons() const { return buttons_; }
    int NextPresses() const { return nextPresses_; }
    int OkPresses() const { return okPresses_; }

private:
    int buttons_ = 0;
    int nextPresses_ = 0;
    int okPresses_ = 0;
};

} // namespace velloran::calwizard
