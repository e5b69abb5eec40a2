// The wake state machine: arming and disarming the wait-wake request.
#include "driver/Routines.h"
#include "platform/kernel/Interlocked.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/PowerManager.h"

#include <thread>

namespace velloran::driver {

using namespace kernel;

namespace {

// A bus that cannot serve wait-wake says so with one of these; wake support then ends.
bool wakeUnsupported(NtStatus s) {
    return s == STATUS_UNSUCCESSFUL || s == STATUS_NOT_IMPLEMENTED || s == STATUS_NOT_SUPPORTED ||
           s == STATUS_POWER_STATE_INVALID;
}

void waitWakeRequestComplete(DeviceObject&, std::uint8_t, PowerState, void* context,
                             const IoStatusBlock& status) {
    auto& e = *static_cast<DeviceExtension*>(context);
    e.waitWakeIrp = nullptr;
    e.wakeState = 1;
    const bool rearm = ntSuccess(status.status);
    if (wakeUnsupported(status.status))
        e.wakeCapable = false;
    if (rearm)
        rearmWake(e);
    e.armGate.set(); // last: removal waits for the gate before the device goes
}

} // namespace

bool armWake(DeviceExtension& e, std::uint32_t systemWake) {
    if (!e.wakeCapable || e.removing)
        return false;
    for (;;) {
        const std::int32_t was = interlockedCompareExchange(e.wakeState, 2, 1);
        if (was == 1)
            break;
        if (was == 2 || was == 4)
            return true;
        disarmWake(e);
        std::this_thread::yield();
    }
    e.armGate.wait();
    const NtStatus s = poRequestPowerIrp(*e.pdo, IRP_MN_WAIT_WAKE, {PowerType::System, systemWake},
                                         &waitWakeRequestComplete, &e);
    if (s != STATUS_PENDING) {
        e.wakeState = 1;
        e.armGate.set();
        return false;
    }
    return true;
}

void disarmWake(DeviceExtension& e) {
    if (!e.wakeCapable)
        return;
    if (interlockedOr(e.wakeState, 1) != 4)
        return;
    if (Irp* irp = e.waitWakeIrp.load())
        ioCancelIrp(e.kernel, *irp);
    if (interlockedCompareExchange(e.wakeState, 4, 5) == 7)
        if (Irp* irp = e.waitWakeIrp.load())
            ioCompleteRequest(*irp);
}

void rearmWake(DeviceExtension& e) {
    if (currentIrql() < Irql::Dispatch) {
        armWake(e, e.caps.systemWake);
        return;
    }
    // Arming waits; from dispatch level it runs on the delayed work queue. The work item
    // counts as I/O, so removal waits for it.
    acquireIo(e);
    e.kernel.queueWork([&e] {
        armWake(e, e.caps.systemWake);
        releaseIo(e);
    });
}

} // namespace velloran::driver
