/*
 * Serves a wait by polling: each Serve call past the threshold makes sure a window with Cancel is
 * up, pumps events once and reports whether the operator wants out. A quit request is remembered
 * until Close, so later calls keep answering true.
 */
#include "platform/operator/WaitWindow.h"

namespace velloran::op {

WaitWindow::WaitWindow(std::string title, std::string text)
    : title_(std::move(title)), text_(std::move(text)) {}

WaitWindow::~WaitWindow() = default;

bool WaitWindow::Serve(int waitedMs) {
    if (waitedMs < kShowAfterMs || std::this_thread::get_id() != thread_)
        return false;
    StatusWindow* window = shown_;
    if (window == nullptr) {
        if (!window_) {
            window_ = Current().CreateStatusWindow(kDialogId);
            window_->SetTitle(title_);
            window_->SetText(text_);
            window_->Center();
            quit_ = false;
        }
        window = window_.get();
    }
    if (!window->IsVisible())
        window->Show();
    window->SetCancelVisible(true);
    if (Current().PumpMessages())
        quit_ = true; // re-posted by the operator, so the main loop still ends
    // Looked up again because code run by the pump may call SetShown or Close, leaving the earlier
    // pointer stale.
    StatusWindow* now = shown_ ? shown_ : window_.get();
    return quit_ || (now != nullptr && now->CancelPressed());
}

void WaitWindow::Close() {
    window_.reset();
    quit_ = false;
}

} // namespace velloran::op
