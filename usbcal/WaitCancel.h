#pragma once

#include <chrono>

namespace velloran::usbcal {

// The caller's check that ends the library's waits on a module (an answer that does not come,
// another holder of the process lock): asked on the waiting thread at least every
// kCancelSlice with how long the wait has lasted (milliseconds); nonzero ends the wait, and
// the export then returns kCancelled. Installed for the calling thread (SetWaitCancelCheck);
// waits on other threads (the device-change rebuilds) never ask it.
using CancelCheck = int (*)(void* context, int waitedMs);

inline constexpr std::chrono::milliseconds kCancelSlice{100};

// How long an answer of a module is waited for at most, as kusbtmc gives up a USB request of
// its own after as long; the caller's check ends the wait sooner.
inline constexpr std::chrono::seconds kAnswerLimit{120};

// Installs `check` (null: none) for the calling thread.
void setCancelCheck(CancelCheck check, void* context);

// Asks the calling thread's check about a wait that has lasted `waited`; true when it ends
// the wait. Once true, every later ask of the same export call is true as well, so the call
// winds down without waiting again.
bool waitCancelled(std::chrono::milliseconds waited);

// True while a wait for a module's answer that has lasted `waited` goes on: the calling
// thread's check has not ended it and it is still within `limit`.
bool keepWaiting(std::chrono::milliseconds waited, std::chrono::milliseconds limit = kAnswerLimit);

// One export call: its waits start uncancelled, and it tells whether one of them was
// cancelled; the cancellation ends with it.
class CancelFrame {
public:
    CancelFrame();
    ~CancelFrame();
    CancelFrame(const CancelFrame&) = delete;
    CancelFrame& operator=(const CancelFrame&) = delete;
    bool cancelled() const;
};

} // namespace velloran::usbcal
