#pragma once

namespace velloran::usbcal {

// The status codes every export returns.
enum Status : int {
    kOk = 0,
    kNoModule = 1,       // index out of range, name not found, or module not openable
    kReadFailed = 2,     // a read chunk was refused, failed or delivered nothing
    kRequestFailed = 8,  // a control request was refused
    kWriteNoModule = 64, // WriteModuleData: the module cannot be opened
    kWriteFailed = 128,  // a write chunk was refused, failed or took nothing
    kLevelTooLow = 512,  // the module's protocol level does not offer the operation
    kCancelled = 1024,   // the caller's cancel check ended a wait of the call (WaitCancel.h)
};

} // namespace velloran::usbcal
