// Interrupt-IN data: per-handle queues, the shared interrupt transfer, the wait, its cancel
// routine, and the close of a handle.
#include "driver/EventQueue.h"
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"

#include <cstring>
#include <vector>

namespace velloran::driver {

using namespace kernel;
using namespace kernel::usb;

// The one interrupt transfer in flight for all handles. Its completion and a close that
// cancels it each hold a reference; the last one frees it.
struct InterruptTransfer {
    DeviceExtension* device = nullptr;
    Irp* irp = nullptr;
    std::byte* buffer = nullptr;
    Urb* urb = nullptr;
    // Starts at 1 for the completion; dispatchClose adds one under openLock while the device still
    // points to this transfer.
    std::atomic<int> refs{1};
};

namespace {

void freeTransfer(InterruptTransfer* t) {
    Kernel& k = t->device->kernel;
    ioFreeIrp(k, t->irp);
    k.pool().free(t->buffer, kPoolTag);
    freeUrb(k, t->urb, kPoolTag);
    k.pool().destroy(t, kPoolTag);
}

// fetch_sub returns the value before the decrement, so the caller that sees 1 is the last holder
// and frees. With a close involved the count runs 2, 1, 0. A holder may not touch t after its own
// drop.
void dropTransfer(InterruptTransfer* t) {
    if (t->refs.fetch_sub(1) == 1)
        freeTransfer(t);
}

void freeQueue(Kernel& k, EventQueue* q) {
    k.pool().free(q->slots, kPoolTag);
    k.pool().free(q->lengths, kPoolTag);
    k.pool().destroy(q, kPoolTag);
}

EventQueue* findQueue(DeviceExtension& e, const FileObject* owner) {
    for (EventQueue* q = e.openList; q; q = q->next)
        if (q->owner == owner)
            return q;
    return nullptr;
}

// The caller holds openLock. A queue with no prev is the head, so openList itself moves on to the
// next one.
void unlink(DeviceExtension& e, EventQueue* q) {
    (q->prev ? q->prev->next : e.openList) = q->next;
    if (q->next)
        q->next->prev = q->prev;
    q->prev = q->next = nullptr;
}

// Entered with the cancel spin lock held. Clearing waiting under openLock keeps interruptComplete
// and dispatchClose from touching the request afterwards. waitInterrupt holds that lock until it
// has counted the wait, so the releaseIo here cannot come before the acquireIo.
void cancelWait(DeviceObject* d, Irp& irp) {
    DeviceExtension& e = extensionOf(*d);
    const Irql cancelIrql = irp.cancelIrql;
    bool found = false;
    {
        SpinGuard guard(e.openLock);
        for (EventQueue* q = e.openList; q; q = q->next)
            if (q->waiting == &irp) {
                q->waiting = nullptr;
                found = true;
                break;
            }
    }
    ioReleaseCancelSpinLock(e.kernel, cancelIrql);
    // Whoever takes a cancel routine back completes the request; having been called, this
    // routine is the one, also when a close has already unlinked the queue.
    (void)found;
    completeRequest(irp, STATUS_CANCELLED);
    releaseIo(e);
}

// Hands one packet to the open handles: a waiting request gets it directly, a handle without one
// gets it in its queue. A failed transfer ends the waits with its status and zero bytes and queues
// nothing. No new transfer starts here; a later wait that finds its queue empty sends one.
NtStatus interruptComplete(DeviceObject*, Irp& irp, void* context) {
    auto* t = static_cast<InterruptTransfer*>(context);
    DeviceExtension& e = *t->device;
    const std::size_t n = t->urb->transfer.transferLength;
    NtStatus result = irp.ioStatus.status;
    // Cancellation overrides the request's status; another USB error only replaces a success, so a
    // more specific failure code is kept.
    if (t->urb->header.status == USBD_STATUS_CANCELED)
        result = STATUS_CANCELLED;
    else if (usbdError(t->urb->header.status) && ntSuccess(result))
        result = STATUS_UNSUCCESSFUL;
    // Requests are gathered here and completed after the lock is dropped, because completing one
    // can run other code that needs openLock.
    std::vector<Irp*> done;
    {
        SpinGuard guard(e.openLock);
        e.interruptInFlight = false;
        if (e.interruptTransfer == t)
            e.interruptTransfer = nullptr;
        for (EventQueue* q = e.openList; q; q = q->next) {
            if (q->waiting) {
                Irp* w = q->waiting;
                if (!ioSetCancelRoutine(*w, nullptr))
                    continue; // its cancel routine is running and completes it
                q->waiting = nullptr;
                w->ioStatus.status = result;
                w->ioStatus.information = 0;
                if (ntSuccess(result)) {
                    if (n)
                        std::memcpy(w->systemBuffer, t->buffer, n);
                    w->ioStatus.information = n;
                }
                done.push_back(w);
            } else if (ntSuccess(result)) {
                q->put(t->buffer, n);
                q->hasData = true;
            }
        }
    }
    dropTransfer(t);
    releaseIo(e); // the transfer's
    for (Irp* w : done) {
        ioCompleteRequest(*w);
        releaseIo(e);
    }
    // The request belongs to this driver and may already be freed by dropTransfer, so the I/O
    // manager must not go on with it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

} // namespace

NtStatus createEventQueue(DeviceExtension& e, FileObject* owner) {
    Pool& pool = e.kernel.pool();
    const std::uint16_t size = e.pipes[e.interruptIn].maximumPacketSize;
    // A packet size of 8 gives 16 slots, a size of 64 gives 2; both take 128 bytes.
    const std::uint8_t ring = size < 64 ? 16 : 2;
    auto* q = pool.make<EventQueue>(kPoolTag);
    if (!q)
        return STATUS_INSUFFICIENT_RESOURCES;
    // A packet size of 0 still allocates one byte per slot, so the pool is not asked for zero
    // bytes.
    q->slots = static_cast<std::byte*>(
        pool.allocate(PoolType::NonPaged, std::size_t{ring} * (size ? size : 1), kPoolTag));
    q->lengths = q->slots ? static_cast<std::uint16_t*>(pool.allocate(
                                PoolType::NonPaged, ring * sizeof(std::uint16_t), kPoolTag))
                          : nullptr;
    if (!q->lengths) {
        freeQueue(e.kernel, q);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    q->owner = owner;
    q->ringLength = ring;
    q->packetSize = size;
    // Linked last: once on the list the queue can receive packets from interruptComplete, which
    // needs the sizes and arrays set.
    SpinGuard guard(e.openLock);
    e.ringLength = ring;
    q->next = e.openList;
    if (e.openList)
        e.openList->prev = q;
    e.openList = q;
    return STATUS_SUCCESS;
}

// Answers from the queue if a packet is stored, otherwise parks the request and sends a transfer
// unless one is in flight. A handle has one wait at a time; a second fails with
// STATUS_INVALID_PARAMETER. The system buffer needs room for a full packet.
NtStatus waitInterrupt(DeviceExtension& e, Irp& irp, std::uint32_t pipe) {
    irp.ioStatus.information = 0;
    SpinGuard guard(e.openLock);
    EventQueue* q = findQueue(e, irp.current().file);
    if (!q || q->waiting) {
        guard.unlock();
        return completeRequest(irp, STATUS_INVALID_PARAMETER);
    }
    if (q->hasData) {
        std::size_t n = 0;
        if (q->take(irp.systemBuffer, n)) {
            guard.unlock();
            return completeRequest(irp, STATUS_SUCCESS, n);
        }
        q->hasData = false;
    }
    q->waiting = &irp;
    irp.ioStatus.status = STATUS_PENDING;
    ioSetCancelRoutine(irp, &cancelWait);
    // A cancel that came before the routine was set has called nothing. Getting the routine back
    // means this thread completes the request; failing to means cancelWait is running and will.
    if (irp.cancel.load() && ioSetCancelRoutine(irp, nullptr)) {
        q->waiting = nullptr;
        guard.unlock();
        return completeRequest(irp, STATUS_CANCELLED);
    }
    acquireIo(e); // the wait's
    irp.markPending();
    // A transfer already on its way answers this wait too.
    if (e.interruptInFlight) {
        guard.unlock();
        return STATUS_PENDING;
    }
    // Claimed under the lock before anything is allocated, so two waits cannot both send a
    // transfer.
    e.interruptInFlight = true;
    guard.unlock();

    Pool& pool = e.kernel.pool();
    const PipeInformation& p = e.pipes[pipe];
    auto* t = pool.make<InterruptTransfer>(kPoolTag);
    if (t) {
        t->device = &e;
        t->irp = ioAllocateIrp(e.kernel, e.lower->stackSize);
        t->buffer = t->irp ? static_cast<std::byte*>(
                                 pool.allocate(PoolType::NonPaged, p.maximumPacketSize, kPoolTag))
                           : nullptr;
        t->urb = t->buffer ? allocateUrb(e.kernel, URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER,
                                         kBulkTransferUrbBytes, kPoolTag)
                           : nullptr;
    }
    if (!t || !t->urb) {
        bool complete = false;
        {
            SpinGuard again(e.openLock);
            e.interruptInFlight = false;
            if (q->waiting == &irp && ioSetCancelRoutine(irp, nullptr)) {
                q->waiting = nullptr;
                complete = true;
            }
        }
        if (t) {
            ioFreeIrp(e.kernel, t->irp);
            pool.free(t->buffer, kPoolTag);
            pool.destroy(t, kPoolTag);
        }
        if (complete) {
            completeRequest(irp, STATUS_INSUFFICIENT_RESOURCES);
            releaseIo(e);
        }
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    Urb& u = *t->urb;
    u.transfer.pipe = p.handle;
    u.transfer.transferFlags = USBD_SHORT_TRANSFER_OK | USBD_TRANSFER_DIRECTION_IN;
    u.transfer.transferLength = p.maximumPacketSize;
    u.transfer.buffer = t->buffer;
    StackLocation& s = t->irp->next();
    s.major = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    s.ioctl.code = IOCTL_INTERNAL_USB_SUBMIT_URB;
    s.argument1 = &u;
    t->irp->ioStatus.status = STATUS_SUCCESS;
    t->irp->setCompletion(&interruptComplete, t, true, true, true);
    acquireIo(e); // the transfer's
    {
        // Recorded before sending: the completion can run inside ioCallDriver and free t, which is
        // not touched after that call.
        SpinGuard again(e.openLock);
        e.interruptTransfer = t;
    }
    ioCallDriver(*e.lower, *t->irp);
    return STATUS_PENDING;
}

NtStatus dispatchClose(DeviceObject& d, Irp& irp) {
    DeviceExtension& e = extensionOf(d);
    acquireIo(e);
    FileObject* file = irp.current().file;
    if (file) {
        e.kernel.pool().destroy(static_cast<OpenContext*>(file->context), kPoolTag);
        file->context = nullptr;
    }
    EventQueue* q = nullptr;
    Irp* waiting = nullptr;
    InterruptTransfer* cancel = nullptr;
    {
        SpinGuard guard(e.openLock);
        q = findQueue(e, file);
        if (q) {
            unlink(e, q);
            if (!e.openList && e.interruptInFlight && e.interruptTransfer) {
                e.interruptInFlight = false;
                cancel = e.interruptTransfer;
                // Taken under the lock, while the completion cannot yet have dropped its own
                // reference, so the request outlives ioCancelIrp below.
                cancel->refs.fetch_add(1);
            }
            // If the routine is already gone, cancelWait completes the request and the local
            // waiting stays null.
            if (q->waiting && ioSetCancelRoutine(*q->waiting, nullptr))
                waiting = q->waiting;
            q->waiting = nullptr;
        }
    }
    // Cancelled outside the lock: the completion it causes takes the lock.
    if (cancel) {
        ioCancelIrp(e.kernel, *cancel->irp);
        dropTransfer(cancel);
    }
    if (waiting) {
        completeRequest(*waiting, STATUS_CANCELLED);
        releaseIo(e);
    }
    if (q)
        freeQueue(e.kernel, q);
    completeRequest(irp, STATUS_SUCCESS);
    releaseIo(e);
    return STATUS_SUCCESS;
}

} // namespace velloran::driver
