/*
 * Gives each request an immediate answer without a screen: message boxes take the style's default
 * button, and windows come from StateWindows with an empty observer slot, so their changes are
 * reported to nobody.
 */
#include "platform/operator/HeadlessOperator.h"

#include "platform/operator/WindowState.h"

namespace velloran::op {

int HeadlessOperator::MessageBox(std::string_view, std::string_view, unsigned style) {
    return DefaultAnswer(style);
}

bool HeadlessOperator::AskEstimate(EstimatePrompt&) {
    return false;
}

std::unique_ptr<StatusWindow> HeadlessOperator::CreateStatusWindow(int dialogId) {
    // Needed only as the factory's out-parameter; the window holds its own shared reference.
    std::shared_ptr<WindowState> state;
    return StateWindows::Status(dialogId, ObserverSlot{}, -1, state);
}

std::unique_ptr<ProgressWindow> HeadlessOperator::CreateProgressWindow(int dialogId) {
    std::shared_ptr<WindowState> state;
    return StateWindows::Progress(dialogId, ObserverSlot{}, -1, state);
}

} // namespace velloran::op
