// The power path: system and device power requests, and the wait-wake request.
#include "driver/Routines.h"
#include "platform/kernel/Interlocked.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/PowerManager.h"

namespace velloran::driver {

using namespace kernel;

namespace {

NtStatus waitWakeComplete(DeviceObject* d, Irp& irp, void*) {
    (void)irp;
    DeviceExtension& e = extensionOf(*d);
    // Completion goes on only from the armed state; otherwise the disarming side finishes it.
    if (interlockedExchange(e.wakeState, 7) == 4)
        return STATUS_SUCCESS;
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Second half of systemPowerComplete: finishes the parked system request with the device request's
// status and gives back the count dispatchPower took. The pointer is cleared first because the
// next system request may use it once this one completes.
void devicePowerRequestComplete(DeviceObject& pdo, std::uint8_t, PowerState, void* context,
                                const IoStatusBlock& status) {
    (void)pdo;
    auto& e = *static_cast<DeviceExtension*>(context);
    Irp* system = e.pendingSystemPower;
    e.pendingSystemPower = nullptr;
    system->ioStatus.status = status.status;
    poStartNextPowerIrp(*system);
    ioCompleteRequest(*system);
    releaseIo(e);
}

// Turns the system state into a device state once the lower drivers are done: D0 for working,
// otherwise D3, unless a wake-capable device has a nonzero entry in its capability table. With D2
// listed for a sleep state, that sleep asks for D2.
NtStatus systemPowerComplete(DeviceObject* d, Irp& irp, void*) {
    DeviceExtension& e = extensionOf(*d);
    if (ntSuccess(irp.ioStatus.status)) {
        const std::uint32_t system = irp.current().power.state;
        std::uint32_t wanted = system == PowerSystemWorking ? PowerDeviceD0 : PowerDeviceD3;
        if (e.wakeCapable && system < e.caps.deviceState.size() && e.caps.deviceState[system])
            wanted = e.caps.deviceState[system];
        if (wanted != e.devicePower.load()) {
            // Parked before the call, since the callback can run before poRequestPowerIrp returns.
            e.pendingSystemPower = &irp;
            if (poRequestPowerIrp(*e.pdo, IRP_MN_SET_POWER, {PowerType::Device, wanted},
                                  &devicePowerRequestComplete, &e) == STATUS_PENDING)
                return STATUS_MORE_PROCESSING_REQUIRED;
            e.pendingSystemPower = nullptr;
        }
    }
    poStartNextPowerIrp(irp);
    releaseIo(e);
    return STATUS_SUCCESS;
}

NtStatus devicePowerUpComplete(DeviceObject* d, Irp& irp, void*) {
    DeviceExtension& e = extensionOf(*d);
    if (irp.pendingReturned)
        irp.markPending();
    // Set only when the lower drivers have finished, so serving() does not accept I/O on hardware
    // still powering up.
    e.devicePower = PowerDeviceD0;
    // Only a configured device serves again: a stopped one has no pipes to serve with.
    if (!e.stopped && e.configDescriptor)
        e.started = 1;
    rearmWake(e);
    poStartNextPowerIrp(irp);
    releaseIo(e);
    return STATUS_SUCCESS;
}

// With its stack location skipped the request gets no completion routine here, so the count is
// given back right after the call and irp is not touched again.
NtStatus passOn(DeviceExtension& e, Irp& irp) {
    poStartNextPowerIrp(irp);
    irp.skipCurrent();
    const NtStatus s = poCallDriver(*e.lower, irp);
    releaseIo(e);
    return s;
}

} // namespace

NtStatus dispatchPower(DeviceObject& d, Irp& irp) {
    DeviceExtension& e = extensionOf(d);
    acquireIo(e);
    StackLocation& s = irp.current();
    switch (s.minor) {
    case IRP_MN_WAIT_WAKE: {
        e.waitWakeIrp = &irp;
        // Only a state of 2 becomes 4. A 3 found here ends the request as cancelled, without
        // sending it down.
        if (interlockedCompareExchange(e.wakeState, 4, 2) == 3) {
            e.wakeState = 7;
            completeRequest(irp, STATUS_CANCELLED);
            releaseIo(e);
            return STATUS_CANCELLED;
        }
        irp.markPending();
        irp.copyCurrentToNext();
        irp.setCompletion(&waitWakeComplete, nullptr, true, true, true);
        poCallDriver(*e.lower, irp);
        // Given back while the request may still be below, so waitNoOutstandingIo does not wait
        // for it; removeDevice waits on armGate instead.
        releaseIo(e);
        return STATUS_PENDING;
    }
    case IRP_MN_SET_POWER:
        if (s.power.type == PowerType::System) {
            irp.markPending();
            irp.copyCurrentToNext();
            // The count stays held until systemPowerComplete or devicePowerRequestComplete
            // releases it.
            irp.setCompletion(&systemPowerComplete, nullptr, true, true, true);
            poCallDriver(*e.lower, irp);
            return STATUS_PENDING;
        }
        if (s.power.state == PowerDeviceD0) {
            irp.copyCurrentToNext();
            irp.setCompletion(&devicePowerUpComplete, nullptr, true, true, true);
            return poCallDriver(*e.lower, irp);
        }
        // Recorded before the request goes down, so serving() turns new I/O away before power is
        // lost.
        e.devicePower = s.power.state;
        return passOn(e, irp);
    case IRP_MN_QUERY_POWER:
        if (s.power.state < e.caps.deviceState.size() &&
            e.caps.deviceState[s.power.state] == PowerDeviceD3)
            disarmWake(e);
        return passOn(e, irp);
    default:
        return passOn(e, irp);
    }
}

} // namespace velloran::driver
