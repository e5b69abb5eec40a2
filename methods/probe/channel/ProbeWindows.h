#pragma once
// The two modeless windows a probe sequence opens, over the operator seam: the prompt
// (CMeasuring, dialog 141 "Measure": text, two buttons, a progress bar) and the status
// (CDoing, dialog 173: text and a Cancel button kept hidden unless a wait can be cancelled).

#include "platform/operator/Operator.h"

#include <memory>
#include <string>

// One prompt of a sequence.
struct ProbePrompt {
    std::string prompt;        // shown until the first button is pressed
    std::string continueText;  // shown after it, and the analyzer's OK/Cancel label
    int range = 0;             // progress range; 0 advances the open bar by one step
    std::string firstButton = "Measure";
    std::string secondButton = "Abort";
};

// In the probe's namespace: the line channel has window classes of the same names, and a
// program links both.
namespace velloran::probe {

class CMeasuring {
public:
    static constexpr int kDialogId = 141;
    CMeasuring() : window(velloran::op::Current().CreateProgressWindow(kDialogId)) {}

    std::unique_ptr<velloran::op::ProgressWindow> window;
    // The captions the buttons carry now (the window shows them).
    std::string firstButton = "Measure";
    std::string secondButton = "Abort";
    // The bar: its range and the steps taken.
    int range = 0;
    int position = 0;
};

class CDoing {
public:
    static constexpr int kDialogId = 173;
    CDoing() : window(velloran::op::Current().CreateStatusWindow(kDialogId)) {}

    std::unique_ptr<velloran::op::StatusWindow> window;
    std::string message;
    std::string caption;
};

} // namespace velloran::probe
