// The channel's status window and message pump, on the operator seam.

#include "engine/line/Line.h"
#include "engine/line/LineWaitCancel.h"
#include "platform/operator/Operator.h"

#include <memory>
#include <thread>

namespace {
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
} // namespace

// The modeless status dialog (dialog 173): a status text and a hidden Cancel button.
class CDoing {
public:
    CDoing();
    ~CDoing();
    void SetMessage(const std::string& message);
    void SetCaption(const std::string& caption);
    void Create();
    void UpdateTexts();
    void Center();
    void Show();
    void Hide();
    bool IsVisible() const;
    void SetCancelVisible(bool visible);
    bool CancelPressed() const;

private:
    std::unique_ptr<velloran::op::StatusWindow> window_;
    std::string message_;
    std::string caption_;
};

CDoing::CDoing() = default;
CDoing::~CDoing() = default;
void CDoing::SetMessage(const std::string& message) {
    message_ = Trim(message);
}
void CDoing::SetCaption(const std::string& caption) {
    caption_ = Trim(caption);
}
void CDoing::Create() {
    window_ = velloran::op::Current().CreateStatusWindow(173);
}
void CDoing::UpdateTexts() {
    if (window_) {
        window_->SetTitle(caption_);
        window_->SetText(message_);
    }
}
void CDoing::Center() {
    if (window_) {
        window_->Center();
    }
}
void CDoing::Show() {
    if (window_) {
        window_->Show();
    }
}
void CDoing::Hide() {
    if (window_) {
        window_->Hide();
    }
}
bool CDoing::IsVisible() const {
    return window_ && window_->IsVisible();
}
void CDoing::SetCancelVisible(bool visible) {
    if (window_) {
        window_->SetCancelVisible(visible);
    }
}
bool CDoing::CancelPressed() const {
    return window_ && window_->CancelPressed();
}

namespace {

// The status window shown last, whose Cancel ends the instrument's waits.
CDoing* shownStatus = nullptr;

// Waits shorter than one slice of the instrument's waits are the analyzer's ordinary pace and
// serve nothing; a longer one serves the window every slice, so it repaints and its Cancel is
// heard. Calls from the bus wait while it is served (the pump holds the modal mark), so none
// runs in the middle of a command.
constexpr int kServeAfterMs = 100;

class StatusWaitObserver final : public IInstrumentWaitObserver {
public:
    bool WaitCancelled(int waitedMs) override {
        // Windows are served on the UI thread only; a wait elsewhere is not the window's.
        if (waitedMs < kServeAfterMs || std::this_thread::get_id() != uiThread_ ||
            !shownStatus) {
            return false;
        }
        velloran::op::Current().PumpMessages();
        return shownStatus && shownStatus->CancelPressed();
    }
    // The channel reads the failure from the operation's result and the module's last failure.
    void WaitFailed(const char*) override {}

private:
    std::thread::id uiThread_ = std::this_thread::get_id(); // made on first use, by the UI
};

} // namespace

IInstrumentWaitObserver& LineStatusWaitObserver() {
    static StatusWaitObserver observer;
    return observer;
}

void CLine::ShowStatus(const std::string& message, const std::string& caption) {
    const bool created = statusDialog == nullptr;
    if (created) {
        statusDialog = new CDoing();
    }
    statusDialog->SetMessage(message);
    statusDialog->SetCaption(caption + " - Channel " + std::to_string(channelNumber));
    if (created) {
        statusDialog->Create();
        // Cancel gives up a wait on the analyzer that does not end.
        statusDialog->SetCancelVisible(true);
    }
    statusDialog->UpdateTexts();
    statusDialog->Center();
    statusDialog->Show();
    shownStatus = statusDialog;
    PumpMessages();
}

void CLine::CloseStatusDialog() {
    if (shownStatus == statusDialog) {
        shownStatus = nullptr;
    }
    delete statusDialog;
    statusDialog = nullptr;
}

void CLine::PumpMessages() {
    // A quit request seen here is posted again by the operator, so the main loop still ends.
    velloran::op::Current().PumpMessages();
}

bool CLine::PromptRetrieve(const char* text) {
    if (!Host().RetrieveWithPause()) {
        return true;
    }
    if (statusDialog) {
        statusDialog->Hide();
    }
    const int answer = velloran::op::Current().MessageBox(text ? text : "", "Retrieve Measurement",
                                                          velloran::op::kOkCancel);
    if (statusDialog) {
        statusDialog->Show();
    }
    return answer != velloran::op::kAnswerCancel;
}
