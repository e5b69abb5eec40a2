// The outstanding-I/O count and the synchronous request helpers.
#include "driver/Routines.h"
#include "platform/kernel/Interlocked.h"
#include "platform/kernel/Kernel.h"

#include <chrono>

namespace velloran::driver {

using namespace kernel;

namespace {
// How long a synchronous USB request may take before it is cancelled.
constexpr auto kSyncRequestLimit = std::chrono::seconds(120);

NtStatus signalAndStop(DeviceObject*, Irp&, void* context) {
    static_cast<Event*>(context)->set();
    return STATUS_MORE_PROCESSING_REQUIRED;
}
} // namespace

NtStatus completeRequest(Irp& irp, NtStatus status, std::uint64_t information) {
    irp.ioStatus.status = status;
    irp.ioStatus.information = information;
    ioCompleteRequest(irp);
    return status;
}

void acquireIo(DeviceExtension& e) {
    interlockedIncrement(e.outstandingIo);
}

void releaseIo(DeviceExtension& e) {
    std::int32_t seen = e.outstandingIo.load();
    while (seen != 0 && !e.outstandingIo.compare_exchange_weak(seen, seen - 1)) {
    }
    if (seen <= 1)
        e.noOutstandingIo.set();
}

void waitNoOutstandingIo(DeviceExtension& e) {
    // The event is set whenever the count reaches zero and never reset by the count itself:
    // reset it and look again, so a zero reached long ago does not end the wait early.
    for (;;) {
        if (e.outstandingIo.load() == 0)
            return;
        e.noOutstandingIo.reset();
        if (e.outstandingIo.load() == 0)
            return;
        e.noOutstandingIo.wait();
    }
}

NtStatus forwardAndWait(DeviceExtension& e, Irp& irp) {
    Event done(e.kernel, Event::Type::Notification, false);
    irp.copyCurrentToNext();
    irp.setCompletion(&signalAndStop, &done, true, true, true);
    if (ioCallDriver(*e.lower, irp) == STATUS_PENDING)
        done.wait();
    done.wait();
    return irp.ioStatus.status;
}

NtStatus passDown(DeviceExtension& e, Irp& irp) {
    irp.copyCurrentToNext();
    return ioCallDriver(*e.lower, irp);
}

NtStatus submitUrbSync(DeviceExtension& e, usb::Urb& urb) {
    Irp* irp = ioAllocateIrp(e.kernel, e.lower->stackSize);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    Event done(e.kernel, Event::Type::Notification, false);
    StackLocation& s = irp->next();
    s.major = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    s.ioctl.code = IOCTL_INTERNAL_USB_SUBMIT_URB;
    s.argument1 = &urb;
    irp->ioStatus.status = STATUS_SUCCESS;
    irp->setCompletion(&signalAndStop, &done, true, true, true);
    if (ioCallDriver(*e.lower, *irp) == STATUS_PENDING &&
        done.wait(kSyncRequestLimit) == STATUS_TIMEOUT) {
        ioCancelIrp(e.kernel, *irp);
    }
    done.wait();
    const NtStatus status = irp->ioStatus.status;
    ioFreeIrp(e.kernel, irp);
    return status;
}

} // namespace velloran::driver
