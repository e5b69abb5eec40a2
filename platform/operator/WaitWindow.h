#pragma once
// A wait on a peer that lasts (an analyzer that does not answer): once it has lasted
// kShowAfterMs the suite's status window (dialog 173) says what is awaited and shows its
// Cancel, and every later ask serves the window, so the operator can end the wait. Where a
// status window of the operation is up already, that one takes the Cancel instead of a second
// window opening. Asks from a thread other than the one that made the object are not the
// window's and are answered "go on".

#include "platform/operator/Operator.h"

#include <memory>
#include <string>
#include <thread>

namespace velloran::op {

class WaitWindow {
public:
    static constexpr int kShowAfterMs = 1000;
    static constexpr int kDialogId = 173;

    WaitWindow(std::string title, std::string text);
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    // The window of the operation in progress that takes the Cancel (null: none; a window of
    // its own opens). The caller keeps it alive while it is set.
    void SetShown(StatusWindow* shown) { shown_ = shown; }
    // Asked while a wait lasts, with how long it has: true once the operator pressed Cancel
    // (or a quit request came) during this wait.
    bool Serve(int waitedMs);
    // The wait (or the operation that waited) ended: the window of its own goes.
    void Close();
    bool Open() const { return window_ != nullptr; }

private:
    std::string title_;
    std::string text_;
    std::thread::id thread_ = std::this_thread::get_id();
    std::unique_ptr<StatusWindow> window_;
    StatusWindow* shown_ = nullptr;
    bool quit_ = false;
};

} // namespace velloran::op
