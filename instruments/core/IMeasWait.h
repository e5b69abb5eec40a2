#pragma once

#include "platform/com/Unknown.h"

// What a caller may ask of a module's waits on its analyzer, beside IMeas: the Meas object
// of every instrument module also serves this interface (QueryInterface with its iid).
//
// Every wait of a driver (completion polls, a reply and its retries, a sweep) is bounded
// as a whole by the "InstrumentWaitLimit" setting (WaitLimit.h) and asks the observer while it
// lasts; a wait that ends without its answer fails the operation and leaves a text naming the
// command that was not answered.

// The caller's side: asked on the waiting thread at least every 100 ms while a wait lasts.
class IInstrumentWaitObserver {
public:
    // `waitedMs`: how long this wait has lasted. True ends it at once (the operator
    // cancelled); the operation then fails.
    virtual bool WaitCancelled(int waitedMs) = 0;
    // A wait ended without its answer (past its bound, cancelled, the connection lost): the
    // operation fails, and `failure` (the text GetLastFailure gives) says why, naming the
    // command and the analyzer's address.
    virtual void WaitFailed(const char* failure) = 0;

protected:
    ~IInstrumentWaitObserver() = default;
};

class IMeasWait : public velloran::com::IUnknown {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{E70453E6-56AD-471D-BD49-0B6447F3F77B}");

    // The observer of the driver's waits from now on (null: none). The caller keeps it alive
    // until it sets another or releases the object. 0.
    virtual int SetWaitObserver(IInstrumentWaitObserver* observer) = 0;
    // The text of the last failed wait or refused reply, cut to size - 1 characters and
    // zero-terminated: 0; 1 when there was none (the text is then empty) or `text` is null.
    virtual int GetLastFailure(char* text, int size) = 0;
    // Forgets the last failure, so that the next GetLastFailure tells only what failed after
    // this call. 0.
    virtual int ClearLastFailure() = 0;

protected:
    ~IMeasWait() = default;
};
