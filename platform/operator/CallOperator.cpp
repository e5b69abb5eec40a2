/*
 * Stands in for the installed operator while a call from another process runs, answering or
 * forwarding what the code asks of it. The constructor makes the new call the running one and the
 * destructor restores the one before, so nested calls must end in reverse order. The free
 * functions and the window wrappers consult that running call to decide whether waiting is
 * allowed, where notes go and whether to give up.
 */
#include "platform/operator/CallOperator.h"

namespace velloran::op {

namespace {

CallOperator* running = nullptr;
int waitsAllowed = 0; // OperatorWait scopes held

// A window of the operator the call stands in for, whose prompts the call's answer also
// carries.
class CallProgressWindow final : public ProgressWindow {
public:
    explicit CallProgressWindow(std::unique_ptr<ProgressWindow> window)
        : window_(std::move(window)) {}
    void SetTitle(std::string_view title) override { window_->SetTitle(title); }
    void SetText(std::string_view text) override {
        text_ = text;
        window_->SetText(text);
    }
    void SetContinueText(std::string_view text) override { window_->SetContinueText(text); }
    void SetButtonCaptions(std::string_view ok, std::string_view abort) override {
        buttons_ = "[" + std::string(ok) + "] [" + std::string(abort) + "]";
        window_->SetButtonCaptions(ok, abort);
    }
    void StartProgress(int range, int step) override { window_->StartProgress(range, step); }
    void ResetProgress() override { window_->ResetProgress(); }
    void StepProgress() override { window_->StepProgress(); }
    void Center() override { window_->Center(); }
    void Show() override {
        window_->Show();
        // Without named buttons the window only reports progress, so nothing is noted.
        if (buttons_.empty()) {
            return;
        }
        std::string prompt = text_;
        // Trailing line breaks go so that the buttons follow on the same line: "Insert probe.\r\n"
        // with Measure and Abort becomes "Insert probe. [Measure] [Abort]".
        while (!prompt.empty() && (prompt.back() == '\n' || prompt.back() == '\r')) {
            prompt.pop_back();
        }
        prompt += (prompt.empty() ? "" : " ") + buttons_;
        // noted_ changes only when a call kept the note. Showing the same prompt again adds
        // nothing, but one shown while no call ran can still be noted later.
        if (prompt != noted_ && NoteForCall(prompt)) {
            noted_ = std::move(prompt);
        }
    }
    void Hide() override { window_->Hide(); }
    bool IsVisible() const override { return window_->IsVisible(); }
    bool OkPressed() const override { return window_->OkPressed(); }
    // Code polling this window sees an abandoned call as a pressed Abort. The call asked is the
    // one running now, whichever call created the window.
    bool AbortPressed() const override { return window_->AbortPressed() || CallAbandoned(); }

private:
    std::unique_ptr<ProgressWindow> window_;
    std::string text_;
    std::string buttons_; // empty until named
    std::string noted_;   // the prompt last noted
};

// A status window whose Cancel counts as pressed once nobody waits for the call.
class CallStatusWindow final : public StatusWindow {
public:
    explicit CallStatusWindow(std::unique_ptr<StatusWindow> window) : window_(std::move(window)) {}
    void SetTitle(std::string_view title) override { window_->SetTitle(title); }
    void SetText(std::string_view text) override { window_->SetText(text); }
    void Center() override { window_->Center(); }
    void Show() override { window_->Show(); }
    void Hide() override { window_->Hide(); }
    bool IsVisible() const override { return window_->IsVisible(); }
    void SetCancelVisible(bool visible) override { window_->SetCancelVisible(visible); }
    bool CancelPressed() const override { return window_->CancelPressed() || CallAbandoned(); }

private:
    std::unique_ptr<StatusWindow> window_;
};

} // namespace

CallOperator::CallOperator(Asked asked)
    : base_(Current()), previous_(Install(this)), outerCall_(running), asked_(asked) {
    running = this;
}

CallOperator::~CallOperator() {
    running = outerCall_;
    Install(previous_);
}

int CallOperator::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
    if (OperatorAnswers()) {
        return base_.MessageBox(text, caption, style);
    }
    Note(text);
    const int answer = DefaultAnswer(style);
    if (answer != kAnswerRetry) {
        return answer;
    }
    // A Retry default becomes Cancel where the box has that button, as with Retry and Cancel, and
    // otherwise Abort, as with Abort, Retry and Ignore.
    return IsAnswerOf(style, kAnswerCancel) ? kAnswerCancel : kAnswerAbort;
}

bool CallOperator::AskEstimate(EstimatePrompt& prompt) {
    if (OperatorAnswers()) {
        return base_.AskEstimate(prompt);
    }
    Note(prompt.caption + ": the computed estimate was used.");
    // False tells the caller that the prompt was cancelled.
    return false;
}

std::unique_ptr<StatusWindow> CallOperator::CreateStatusWindow(int dialogId) {
    std::unique_ptr<StatusWindow> window = base_.CreateStatusWindow(dialogId);
    // A missing window is passed on as null, since the wrapper uses its window without checking
    // it.
    if (!window) {
        return window;
    }
    return std::make_unique<CallStatusWindow>(std::move(window));
}

std::unique_ptr<ProgressWindow> CallOperator::CreateProgressWindow(int dialogId) {
    return std::make_unique<CallProgressWindow>(base_.CreateProgressWindow(dialogId));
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
    // "Done.\r\nNext\r\n" is kept as "Done.\nNext"; a text of nothing but line breaks is dropped.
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

void CallOperator::Abandon(std::string_view why) {
    // Only the first reason is noted; later calls change nothing.
    if (abandoned_) {
        return;
    }
    abandoned_ = true;
    Note(why);
}

CallOperator* RunningCall() {
    return running;
}

OperatorWait::OperatorWait() {
    // A count rather than a flag, so an inner scope that ends does not withdraw the permission an
    // outer one still holds.
    ++waitsAllowed;
}

OperatorWait::~OperatorWait() {
    --waitsAllowed;
}

bool OperatorWaitAllowed() {
    // Abandonment overrides an OperatorWait still held. The null test must come first because the
    // later terms use running.
    return running != nullptr && (waitsAllowed > 0 || running->OperatorAnswers()) &&
           !running->Abandoned();
}

bool OperatorAnswersCall() {
    return running != nullptr && running->OperatorAnswers();
}

bool CallAbandoned() {
    return running != nullptr && running->Abandoned();
}

bool RefuseWindow(std::string_view title) {
    // With no call running the window opens as usual, although OperatorWaitAllowed is false then
    // too; hence the separate test.
    if (running == nullptr || OperatorWaitAllowed()) {
        return false;
    }
    running->Note("The window \"" + std::string(title) +
                  "\" needs the operator; it was not opened during the call.");
    return true;
}

bool NoteForCall(std::string_view text) {
    // False leaves the text to the caller; true means it was handed to the running call, even if
    // Note dropped it as empty.
    if (running == nullptr) {
        return false;
    }
    running->Note(text);
    return true;
}

} // namespace velloran::op
