#pragma once
// While the arch's status window stands over a long conversation with the analyzer (the
// calibration's gating after Finish: some forty seconds of the analyzer's pauses; each
// position a measuring page of the wizard measures: seven to thirteen), every wait of the
// analyzer serves the windows, so that they repaint. The pump lets input reach only the
// suite's own status windows and the modal window, so nothing else runs in the middle of the
// conversation; the modal wizard holds its own input while a page measures. Asks from a
// thread other than the one that made the object are answered "go on" without serving.

#include "instruments/core/IMeasWait.h"

#include <thread>

class IMeas;

class ArchStatusPump final : public IInstrumentWaitObserver {
public:
    // Watches the waits of `analyzer` when its module serves IMeasWait (null: nothing).
    explicit ArchStatusPump(IMeas* analyzer);
    // The analyzer's waits have no observer again.
    ~ArchStatusPump();
    ArchStatusPump(const ArchStatusPump&) = delete;
    ArchStatusPump& operator=(const ArchStatusPump&) = delete;

    // Serves the windows; the computation has no Cancel, so the wait always goes on.
    bool WaitCancelled(int waitedMs) override;
    // The computation reads each step's result itself.
    void WaitFailed(const char*) override {}

private:
    IMeasWait* wait_ = nullptr;
    std::thread::id thread_ = std::this_thread::get_id();
};
