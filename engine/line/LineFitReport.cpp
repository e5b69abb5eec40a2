// The polynomial fit's progress window and the fit report, on the operator seam.

#include "engine/line/Line.h"
#include "platform/operator/Operator.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
constexpr int kProgressDialog = 141;

// A dB figure as the report shows it: truncated toward zero; a perfect fit is "-inf".
std::string Decibels(double value) {
    // NaN and the infinities must return before the cast below, since converting either to an
    // integer is undefined behaviour.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0.0 ? "-inf" : "inf";
    }
    // The fraction is dropped, not rounded: -42.9 gives "-42", and -0.7 gives "0" because an
    // integer has no negative zero.
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

} // namespace

// The modeless progress dialog of the iterative calculations (dialog 141).
class CMeasuring {
public:
    CMeasuring() : window_(velloran::op::Current().CreateProgressWindow(kProgressDialog)) {}
    void SetText(const std::string& text) { window_->SetText(text); }
    void SetContinueText(const std::string& text) { window_->SetContinueText(text); }
    void StartProgress(int range, int step) { window_->StartProgress(range, step); }
    void ResetProgress() { window_->ResetProgress(); }
    void StepProgress() { window_->StepProgress(); }
    void Center() { window_->Center(); }
    void Show() { window_->Show(); }

private:
    // Sole owner of the window, so deleting the CMeasuring destroys it too. The methods above
    // forward without a null check.
    std::unique_ptr<velloran::op::ProgressWindow> window_;
};

// The sign of range picks the action: positive starts a new run, zero advances the current one,
// negative changes only the texts.
void CLine::ShowFitProgress(const std::string& text, const std::string& continueText,
                            int /*ignored*/, int range) {
    // Created on the first call and reused until CloseFitProgress; centred only here, so later
    // updates leave its position alone.
    if (!fitProgressDialog) {
        fitProgressDialog = new CMeasuring();
        fitProgressDialog->Center();
    }
    fitProgressDialog->SetText(text);
    fitProgressDialog->SetContinueText(continueText);
    fitProgressDialog->Show();
    // With range 10 the bar is set up for 10 in steps of 1, and each later call with range 0
    // advances it once.
    if (range > 0) {
        fitProgressDialog->StartProgress(range, 1);
        fitProgressDialog->ResetProgress();
    } else if (range == 0) {
        fitProgressDialog->StepProgress();
    }
}

// Clearing the pointer lets the next ShowFitProgress create a fresh window and makes a repeated
// close harmless.
void CLine::CloseFitProgress() {
    delete fitProgressDialog;
    fitProgressDialog = nullptr;
}

void CLine::ShowFitStatistics(int order, int modelIndex, double maxTransmission,
                              double maxReflection, double averageTransmission,
                              double averageReflection, double /*spreadReflection*/,
                              double /*spreadTransmission*/) {
    if (options.showFitStatistics == 0) {
        return;
    }
    // Zero-filled, so the name reads as empty if GetModelName writes nothing.
    char name[64] = {};
    GetModelName(modelIndex, name);
    // Transmission lines always appear; the reflection maximum and average are left out for models
    // that do not use reflection.
    const bool reflection = ModelUsesReflection(modelIndex);
    const std::string difference = " difference between the measured and calculated ";
    std::string text;
    text += "Measurement Model : " + std::string(name) + "\n";
    text += "Polynomial Order : " + std::to_string(order) + "\n";
    text += "Maximum" + difference + "transmission coefficient : " + Decibels(maxTransmission) +
            " dB\n";
    if (reflection) {
        text += "Maximum" + difference + "reflection coefficient : " + Decibels(maxReflection) +
                " dB\n";
    }
    text += "Average" + difference + "transmission coefficient : " + Decibels(averageTransmission) +
            " dB\n";
    if (reflection) {
        text += "Average" + difference + "reflection coefficient : " + Decibels(averageReflection) +
                " dB\n";
    }
    Host().ShowFitStatistics(*this, text, modelIndex);
}
