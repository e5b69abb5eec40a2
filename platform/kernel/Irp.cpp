/*
 * Moves a request through a stack of drivers by shifting one index over its array of stack
 * locations. ioCallDriver lowers the index and runs the dispatch routine found there;
 * ioCompleteRequest raises it again, calling the completion routines left on the way down, and
 * ends with onComplete. Cancelling runs beside this path and competes for the cancel routine
 * pointer through atomic exchanges.
 */
#include "platform/kernel/Irp.h"

#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <cstdlib>

namespace velloran::kernel {

namespace {
constexpr PoolTag kIrpTag = poolTag("Irp ");

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "kernel: request fault: %s\n", what);
    std::abort();
}
} // namespace

void Irp::copyCurrentToNext() {
    StackLocation& n = next();
    n = current();
    // These fields belong to the driver above; copied along, its completion routine would run a
    // second time, one level too low.
    n.completion = nullptr;
    n.context = nullptr;
    n.control = 0;
}

void Irp::setCompletion(CompletionRoutine routine, void* context, bool onSuccess, bool onError,
                        bool onCancel) {
    // The routine goes into the lower driver's location, so call this after copyCurrentToNext,
    // which clears it, and before ioCallDriver.
    StackLocation& n = next();
    n.completion = routine;
    n.context = context;
    n.control = static_cast<std::uint8_t>((onSuccess ? SL_INVOKE_ON_SUCCESS : 0) |
                                          (onError ? SL_INVOKE_ON_ERROR : 0) |
                                          (onCancel ? SL_INVOKE_ON_CANCEL : 0));
}

Irp* ioAllocateIrp(Kernel& kernel, int stackSize) {
    return kernel.pool().make<Irp>(kIrpTag, stackSize);
}

void ioFreeIrp(Kernel& kernel, Irp* irp) {
    kernel.pool().destroy(irp, kIrpTag);
}

NtStatus ioCallDriver(DeviceObject& device, Irp& irp) {
    if (irp.current_ <= 0)
        fault("no stack location left");
    // With two locations the index goes from 2 to 1 to 0, and a third call faults. After
    // skipCurrent the decrement lands on the same location again.
    --irp.current_;
    StackLocation& s = irp.current();
    s.device = &device;
    const DispatchRoutine routine = device.driver ? device.driver->majorFunction[s.major] : nullptr;
    if (!routine)
        fault("no dispatch routine");
    return routine(device, irp);
}

void ioCompleteRequest(Irp& irp) {
    if (irp.ioStatus.status == STATUS_PENDING)
        fault("completed with STATUS_PENDING");
    for (int i = irp.current_; i < irp.stackCount(); ++i) {
        StackLocation& s = irp.stack_[static_cast<std::size_t>(i)];
        irp.pendingReturned = (s.control & SL_PENDING_RETURNED) != 0;
        // The index moves up before the routine runs, so current() is then the location of the
        // driver that registered it. For the top location that is one past the end, hence the null
        // device below.
        irp.current_ = i + 1;
        // Read again on each round, because a completion routine may have changed the status.
        const NtStatus st = irp.ioStatus.status;
        const bool wanted = (ntSuccess(st) && (s.control & SL_INVOKE_ON_SUCCESS)) ||
                            (!ntSuccess(st) && (s.control & SL_INVOKE_ON_ERROR)) ||
                            (irp.cancel.load() && (s.control & SL_INVOKE_ON_CANCEL));
        if (s.completion && wanted) {
            DeviceObject* upper = i + 1 < irp.stackCount()
                                      ? irp.stack_[static_cast<std::size_t>(i + 1)].device
                                      : nullptr;
            if (s.completion(upper, irp, s.context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        } else if (irp.pendingReturned && i + 1 < irp.stackCount()) {
            // With no routine called here to mark the request pending, the bit is carried up by
            // hand.
            irp.stack_[static_cast<std::size_t>(i + 1)].control |= SL_PENDING_RETURNED;
        }
    }
    irp.current_ = irp.stackCount();
    // Moved out first: the originator's part may free the request.
    if (auto done = std::move(irp.onComplete))
        done(irp);
}

bool ioCancelIrp(Kernel& kernel, Irp& irp) {
    const Irql old = ioAcquireCancelSpinLock(kernel);
    // The flag is set before the routine is taken, so a driver that sets its routine and then
    // reads the flag cannot miss the cancel.
    irp.cancel.store(true);
    const CancelRoutine routine = irp.cancelRoutine.exchange(nullptr);
    if (!routine) {
        ioReleaseCancelSpinLock(kernel, old);
        return false;
    }
    irp.cancelIrql = old;
    routine(irp.cancelDevice, irp);
    return true;
}

// When a driver clears its routine, a null result can mean that ioCancelIrp has already taken it.
CancelRoutine ioSetCancelRoutine(Irp& irp, CancelRoutine routine) {
    // The device is the one whose driver parks the request; the canceller reads it only after
    // taking the routine, so completion moving on cannot change it under the canceller.
    if (routine)
        irp.cancelDevice = irp.currentIndex() < irp.stackCount() ? irp.current().device : nullptr;
    return irp.cancelRoutine.exchange(routine);
}

Irql ioAcquireCancelSpinLock(Kernel& kernel) {
    return kernel.cancelLock().acquire();
}

void ioReleaseCancelSpinLock(Kernel& kernel, Irql old) {
    kernel.cancelLock().release(old);
}

std::byte* mmGetSystemAddress(Kernel& kernel, Mdl& mdl) {
    if (!mdl.mapped) {
        // A failed draw leaves `mapped` null, so a later call tries again.
        if (!kernel.pool().draw())
            return nullptr;
        mdl.mapped = mdl.base;
    }
    return mdl.mapped;
}

} // namespace velloran::kernel
