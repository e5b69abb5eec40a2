#pragma once
// The observer an application gives its analyzer's waits (IMeasWait): a wait that lasts
// shows the suite's status window with its Cancel (op::WaitWindow), so the operator can end
// it, and a wait that ended without its answer leaves its failure for the operation that
// waited, which then fails with that text (a bus caller gets it as the call's failure).
// Used on the UI thread, by one application object that outlives the instruments it watches.

#include "instruments/core/IMeasWait.h"
#include "platform/operator/WaitWindow.h"

#include <string>

class IMeas;

class AnalyzerWait final : public IInstrumentWaitObserver {
public:
    AnalyzerWait();

    // Gives `meas` this observer when its module serves IMeasWait; false when it does not.
    bool Watch(IMeas* meas);
    // The status window of the operation in progress, which takes the Cancel while it is up
    // (null: the wait opens a window of its own).
    void SetShown(velloran::op::StatusWindow* shown) { window_.SetShown(shown); }

    bool WaitCancelled(int waitedMs) override;
    void WaitFailed(const char* failure) override;

    // The window of its own goes (a step of the operation ended); the failure stays.
    void CloseWindow();
    // What the last failed wait since End said, "" when none failed.
    const std::string& Failure() const { return failure_; }
    // The operation that waited is over: its window goes, and the failure it returns (""
    // when none) is forgotten.
    std::string End();

private:
    velloran::op::WaitWindow window_;
    std::string failure_;
};
