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
    auto state = std::make_shared<WindowState>();
    state->kind = WindowState::Kind::Status;
    state->dialogId = dialogId;
    return std::make_unique<StateStatusWindow>(std::move(state), ObserverSlot{}, -1);
}

std::unique_ptr<ProgressWindow> HeadlessOperator::CreateProgressWindow(int dialogId) {
    auto state = std::make_shared<WindowState>();
    state->kind = WindowState::Kind::Progress;
    state->dialogId = dialogId;
    return std::make_unique<StateProgressWindow>(std::move(state), ObserverSlot{}, -1);
}

} // namespace velloran::op
