#include "platform/operator/CallOperator.h"

namespace velloran::op {

namespace {
CallOperator* running = nullptr;
} // namespace

CallOperator::CallOperator()
    : base_(Current()), previous_(Install(this)), outerCall_(running) {
    running = this;
}

CallOperator::~CallOperator() {
    running = outerCall_;
    Install(previous_);
}

int CallOperator::MessageBox(std::string_view text, std::string_view, unsigned style) {
    Note(text);
    const int answer = DefaultAnswer(style);
    if (answer != kAnswerRetry) {
        return answer;
    }
    return IsAnswerOf(style, kAnswerCancel) ? kAnswerCancel : kAnswerAbort;
}

bool CallOperator::AskEstimate(EstimatePrompt& prompt) {
    Note(prompt.caption + ": the computed estimate was used.");
    return false;
}

std::unique_ptr<StatusWindow> CallOperator::CreateStatusWindow(int dialogId) {
    return base_.CreateStatusWindow(dialogId);
}

std::unique_ptr<ProgressWindow> CallOperator::CreateProgressWindow(int dialogId) {
    return base_.CreateProgressWindow(dialogId);
}

bool CallOperator::PumpMessages() {
    return base_.PumpMessages();
}

void CallOperator::Beep() {
    base_.Beep();
}

void CallOperator::BeginWaitCursor() {
    base_.BeginWaitCursor();
}

void CallOperator::EndWaitCursor() {
    base_.EndWaitCursor();
}

void CallOperator::Note(std::string_view text) {
    // Texts made for a window end their lines with CR LF; the answer uses plain lines.
    std::string plain;
    for (const char c : text) {
        if (c != '\r') {
            plain += c;
        }
    }
    while (!plain.empty() && plain.back() == '\n') {
        plain.pop_back();
    }
    if (!plain.empty()) {
        notes_.push_back(std::move(plain));
    }
}

std::string CallOperator::Text() const {
    std::string text;
    for (const std::string& n : notes_) {
        if (!text.empty()) {
            text += '\n';
        }
        text += n;
    }
    return text;
}

CallOperator* RunningCall() {
    return running;
}

bool NoteForCall(std::string_view text) {
    if (running == nullptr) {
        return false;
    }
    running->Note(text);
    return true;
}

} // namespace velloran::op
