/*
 * Keeps one cancel check and one cancelled flag per thread: waits ask the check through
 * waitCancelled, a nonzero answer sticks, and CancelFrame clears the flag as a call begins and
 * ends.
 */
#include "usbcal/WaitCancel.h"

namespace velloran::usbcal {
namespace {

struct ThreadCheck {
    CancelCheck check = nullptr;
    void* context = nullptr;
    bool cancelled = false;
};
thread_local ThreadCheck current;

} // namespace

void setCancelCheck(CancelCheck check, void* context) {
    current.check = check;
    current.context = check ? context : nullptr;
}

bool waitCancelled(std::chrono::milliseconds waited) {
    if (!current.cancelled && current.check) {
        const long long ms = waited.count();
        // The check takes an int, so longer waits are reported as 0x7FFFFFFF ms, about 24.8 days.
        current.cancelled = current.check(current.context,
                                          ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms)) != 0;
    }
    return current.cancelled;
}

bool keepWaiting(std::chrono::milliseconds waited, std::chrono::milliseconds limit) {
    return !waitCancelled(waited) && waited < limit;
}

CancelFrame::CancelFrame() {
    current.cancelled = false;
}

CancelFrame::~CancelFrame() {
    current.cancelled = false;
}

bool CancelFrame::cancelled() const {
    return current.cancelled;
}

} // namespace velloran::usbcal
