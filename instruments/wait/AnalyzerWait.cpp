/*
 * Passes an analyzer's wait callbacks on to one status window and keeps the latest failure text
 * until the waiting operation collects it with End.
 */
#include "instruments/wait/AnalyzerWait.h"

#include "instruments/core/IMeas.h"

#include <utility>

AnalyzerWait::AnalyzerWait()
    : window_("Instrument", "Waiting for the analyzer to answer. Cancel ends the wait.") {}

bool AnalyzerWait::Watch(IMeas* meas) {
    void* wait = nullptr;
    if (meas == nullptr || meas->QueryInterface(IMeasWait::iid, &wait) != velloran::com::S_OK ||
        wait == nullptr)
        return false;
    static_cast<IMeasWait*>(wait)->SetWaitObserver(this);
    // QueryInterface added a reference for this pointer, so it is given back once the observer is
    // set.
    static_cast<IMeasWait*>(wait)->Release();
    return true;
}

bool AnalyzerWait::WaitCancelled(int waitedMs) {
    return window_.Serve(waitedMs);
}

void AnalyzerWait::WaitFailed(const char* failure) {
    failure_ = failure != nullptr ? failure : "";
    window_.Close();
}

void AnalyzerWait::CloseWindow() {
    window_.Close();
}

std::string AnalyzerWait::End() {
    window_.Close();
    return std::exchange(failure_, {});
}
