/*
 * Subscribes to the analyzer's waits for the object's lifetime and pumps window messages during
 * those that arrive on the creating thread.
 */
#include "methods/arch/channel/ArchStatusPump.h"

#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

ArchStatusPump::ArchStatusPump(IMeas* analyzer) {
    void* wait = nullptr;
    if (analyzer == nullptr ||
        analyzer->QueryInterface(IMeasWait::iid, &wait) != velloran::com::S_OK || wait == nullptr)
        return;
    wait_ = static_cast<IMeasWait*>(wait);
    wait_->SetWaitObserver(this);
}

ArchStatusPump::~ArchStatusPump() {
    if (wait_ == nullptr)
        return;
    // Detach before releasing: the module must not keep a pointer to a destroyed observer.
    wait_->SetWaitObserver(nullptr);
    wait_->Release();
}

bool ArchStatusPump::WaitCancelled(int) {
    if (std::this_thread::get_id() == thread_)
        velloran::op::Current().PumpMessages();
    return false;
}
