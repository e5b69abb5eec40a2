#pragma once
// The operator of a program without a user interface: shows nothing, answers every message
// box with its default button, cancels every estimate prompt (the computed estimate stands)
// and hands out windows that only keep their state.

#include "platform/operator/Operator.h"

namespace velloran::op {

class HeadlessOperator : public Operator {
public:
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override;
    bool AskEstimate(EstimatePrompt& prompt) override;
    std::unique_ptr<StatusWindow> CreateStatusWindow(int dialogId) override;
    std::unique_ptr<ProgressWindow> CreateProgressWindow(int dialogId) override;
    bool PumpMessages() override { return false; }
    void Beep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

} // namespace velloran::op
