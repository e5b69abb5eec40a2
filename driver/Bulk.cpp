// The staged bulk-transfer engine with the per-pipe read-ahead buffer.
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace velloran::driver {

using namespace kernel;
using namespace kernel::usb;

namespace {

// A read whose read-ahead lock is not obtained in time fails: STATUS_TIMEOUT is a success
// code and would read as 0 bytes received.
constexpr NtStatus kLockTimeout = 0xC00000B5; // STATUS_IO_TIMEOUT

struct TransferRecord;
void timerExpired(TransferRecord* r);

// State of one bulk transfer, kept across all its stages. remaining, total and position move
// together as bytes arrive, while the same URB and IRP are used again for each stage. Once the
// first stage is sent the record outlives bulkTransfer, and finish or timerExpired frees it,
// whichever drops the last reference.
struct TransferRecord {
    explicit TransferRecord(Kernel& k) : timer(k, [this] { timerExpired(this); }) {}
    std::uint32_t remaining = 0, stageLength = 0, total = 0;
    bool readAheadStage = false;
    std::byte* savedPosition = nullptr;
    bool holdsLock = false;
    DeviceExtension* device = nullptr;
    std::uint32_t pipe = 0;
    std::byte* position = nullptr; // caller's buffer at its system address, or nullptr
    Mdl* mdl = nullptr;
    Urb* urb = nullptr;
    Irp* irp = nullptr;
    bool timed = false;
    Timer timer;
    // The completion path and an armed timer each hold one; the last one out frees.
    std::atomic<int> refs{1};
};

// Seconds to the kernel's time, in 64 bits: time-outs of 215 s and more stay what they say.
clock::Duration seconds(std::uint32_t s) {
    return std::chrono::duration_cast<clock::Duration>(std::chrono::seconds(std::int64_t{s}));
}

void freeRecord(TransferRecord* r) {
    Kernel& k = r->device->kernel;
    freeUrb(k, r->urb, kPoolTag);
    k.pool().destroy(r, kPoolTag);
}

NtStatus stageComplete(DeviceObject* d, Irp& irp, void* context);

// Takes residual read-ahead bytes for the caller; returns the count copied.
std::uint32_t takeResidual(ReadAhead& ra, std::byte* to, std::uint32_t wanted) {
    const std::uint32_t n = std::min(ra.residual, wanted);
    if (n)
        std::memcpy(to, ra.position, n);
    ra.position += n;
    ra.residual -= n;
    // An emptied buffer starts again at its base, so the next read-ahead stage has room for a
    // whole packet.
    if (ra.residual == 0)
        ra.position = ra.base;
    return n;
}

// Sets up the URB for the next stage. With 512-byte packets and a transfer limit of 4096, a read
// of 1300 takes 1024 bytes straight into the caller's buffer, then the last 276 through the
// read-ahead buffer: a full packet is requested, 276 bytes are copied out and 236 stay for the
// next read.
void fillStage(TransferRecord& r, std::uint32_t stage) {
    DeviceExtension& e = *r.device;
    const PipeInformation& p = e.pipes[r.pipe];
    const bool in = (p.endpointAddress & 0x80) != 0;
    r.readAheadStage = false;
    // A device may answer with a full packet even when less is wanted, so a request below packet
    // size is received into the driver's own buffer, not the caller's.
    if (in && stage < p.maximumPacketSize) {
        r.readAheadStage = true;
        r.savedPosition = r.position;
        stage = p.maximumPacketSize;
    } else if (in) {
        stage -= stage % p.maximumPacketSize;
    }
    r.stageLength = stage;
    Urb& u = *r.urb;
    u.header.status = 0;
    u.transfer.pipe = p.handle;
    u.transfer.transferFlags = USBD_SHORT_TRANSFER_OK | (in ? USBD_TRANSFER_DIRECTION_IN : 0);
    u.transfer.transferLength = stage;
    if (r.readAheadStage) {
        u.transfer.buffer = e.readAhead[r.pipe].position;
        u.transfer.mdl = nullptr;
    } else {
        u.transfer.buffer = r.position;
        // The MDL is handed down unmapped only for a transfer of one direct stage. It cannot be
        // advanced the way position can, so bulkTransfer maps it first when more stages or a
        // read-ahead copy may follow.
        u.transfer.mdl = r.position ? nullptr : r.mdl;
    }
}

void sendStage(TransferRecord& r) {
    Irp& irp = *r.irp;
    StackLocation& s = irp.next();
    s.major = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    s.minor = 0;
    s.ioctl.code = IOCTL_INTERNAL_USB_SUBMIT_URB;
    s.argument1 = r.urb;
    // The next stack location is filled afresh for each stage, so the completion routine is set
    // again too, for success, error and cancel alike.
    irp.setCompletion(&stageComplete, &r, true, true, true);
    ioCallDriver(*r.device->lower, irp);
}

// The end of a transfer: result stored, lock released, timer stopped; the request completes
// once the time-out's deferred call, when one runs, has let go of it.
NtStatus finish(TransferRecord& r, NtStatus result) {
    DeviceExtension& e = *r.device;
    Irp& irp = *r.irp;
    irp.ioStatus.status = result;
    irp.ioStatus.information = ntSuccess(result) ? r.total : 0;
    if (r.holdsLock) {
        r.holdsLock = false;
        e.readAhead[r.pipe].lock->set();
    }
    // A successful cancel means the deferred call will not run, so its reference is dropped here;
    // otherwise timerExpired drops its own.
    if (r.timed && r.timer.cancel())
        r.refs.fetch_sub(1);
    if (r.refs.fetch_sub(1) != 1)
        return STATUS_MORE_PROCESSING_REQUIRED; // the deferred call completes it
    freeRecord(&r);
    releaseIo(e);
    return STATUS_SUCCESS; // let completion go on
}

void timerExpired(TransferRecord* r) {
    Irp& irp = *r->irp;
    DeviceExtension& e = *r->device;
    // The timer's own reference keeps the request from being completed and the record from being
    // freed while the cancel is under way.
    ioCancelIrp(e.kernel, irp);
    // When this is the last reference, finish has already stored the result and held completion
    // back, so the request is completed here.
    if (r->refs.fetch_sub(1) == 1) {
        freeRecord(r);
        ioCompleteRequest(irp);
        releaseIo(e);
    }
}

NtStatus stageComplete(DeviceObject*, Irp& irp, void* context) {
    auto& r = *static_cast<TransferRecord*>(context);
    DeviceExtension& e = *r.device;
    irp.ioStatus.information = 0;
    const Urb& u = *r.urb;
    if (usbdError(u.header.status))
        return finish(r, u.header.status == USBD_STATUS_CANCELED ? STATUS_CANCELLED
                                                                 : irp.ioStatus.status);
    if (!ntSuccess(irp.ioStatus.status))
        return finish(r, irp.ioStatus.status);
    std::uint32_t n = u.transfer.transferLength;
    const bool shortStage = n < r.stageLength;
    if (r.readAheadStage) {
        ReadAhead& ra = e.readAhead[r.pipe];
        // The buffer is empty at this point, since bulkTransfer drained it before going to the
        // device, so the count can simply be overwritten.
        ra.residual = n;
        n = takeResidual(ra, r.savedPosition, r.remaining);
    }
    r.total += n;
    if (r.position)
        r.position += n;
    r.remaining -= n;
    // A short stage ends the transfer successfully even if more was wanted: 100 bytes received in
    // a 1024-byte stage finish the read with what has arrived.
    if (r.remaining > 0 && !shortStage) {
        fillStage(r, std::min(r.remaining, r.stageLength));
        sendStage(r);
        return STATUS_MORE_PROCESSING_REQUIRED;
    }
    return finish(r, STATUS_SUCCESS);
}

} // namespace

// Starts a read or write on one pipe. Leftover read-ahead bytes are served first, then the rest
// goes out in stages that stageComplete chains together. Returns STATUS_PENDING once the first
// stage is sent; before that, a failure completes the request at once and gives back the
// read-ahead lock if it is held.
NtStatus bulkTransfer(DeviceExtension& e, Irp& irp, std::uint32_t pipe, std::byte* systemBuffer,
                      Mdl* mdl, std::uint32_t length, std::uint32_t timeoutSeconds) {
    if (pipe == kNoPipe || pipe >= e.pipeCount || (!systemBuffer && !mdl && length))
        return completeRequest(irp, STATUS_INVALID_PARAMETER);
    irp.ioStatus.information = 0;
    const PipeInformation& p = e.pipes[pipe];
    const bool in = (p.endpointAddress & 0x80) != 0;
    const std::uint32_t packet = p.maximumPacketSize ? p.maximumPacketSize : 1;
    // A read of nothing is done at once: a zero-length IN transfer would take a packet.
    if (in && length == 0)
        return completeRequest(irp, STATUS_SUCCESS);

    std::byte* position = systemBuffer;
    std::uint32_t taken = 0;
    bool holdsLock = false;
    if (in) {
        ReadAhead& ra = e.readAhead[pipe];
        std::optional<clock::Duration> limit;
        if (timeoutSeconds)
            limit = seconds(timeoutSeconds);
        if (ra.lock->wait(limit) == STATUS_TIMEOUT)
            return completeRequest(irp, kLockTimeout);
        holdsLock = true;
        if (ra.residual) {
            if (!position && !mdl) {
                ra.lock->set();
                return completeRequest(irp, STATUS_INVALID_PARAMETER);
            }
            if (!position && !(position = mmGetSystemAddress(e.kernel, *mdl))) {
                ra.lock->set();
                return completeRequest(irp, STATUS_INSUFFICIENT_RESOURCES);
            }
            // With 236 bytes left over, a read of 200 is finished here without going to the device
            // and leaves 36.
            taken = takeResidual(ra, position, length);
            position += taken;
            if (taken == length) {
                ra.lock->set();
                return completeRequest(irp, STATUS_SUCCESS, taken);
            }
        }
        // Whole packets go straight to the caller and do not need the read-ahead buffer, so its
        // lock is released early; a partial last packet keeps it until finish.
        if ((length - taken) % packet == 0) {
            ra.lock->set();
            holdsLock = false;
        }
    }
    const std::uint32_t rest = length - taken;
    auto releaseLock = [&] {
        if (holdsLock)
            e.readAhead[pipe].lock->set();
    };
    auto* r = e.kernel.pool().make<TransferRecord>(kPoolTag, e.kernel);
    Urb* urb = r ? allocateUrb(e.kernel, URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER,
                               kBulkTransferUrbBytes, kPoolTag)
                 : nullptr;
    if (!urb) {
        e.kernel.pool().destroy(r, kPoolTag);
        releaseLock();
        return completeRequest(irp, STATUS_INSUFFICIENT_RESOURCES);
    }
    if (!position && mdl && (rest > p.maximumTransferSize || (in && rest % packet))) {
        position = mmGetSystemAddress(e.kernel, *mdl);
        if (!position) {
            freeUrb(e.kernel, urb, kPoolTag);
            e.kernel.pool().destroy(r, kPoolTag);
            releaseLock();
            return completeRequest(irp, STATUS_INSUFFICIENT_RESOURCES);
        }
    }
    r->device = &e;
    r->pipe = pipe;
    r->irp = &irp;
    r->urb = urb;
    r->mdl = mdl;
    r->position = position;
    r->remaining = rest;
    r->total = taken;
    r->holdsLock = holdsLock;
    fillStage(*r, std::min(rest, std::max<std::uint32_t>(p.maximumTransferSize, packet)));
    acquireIo(e);
    irp.markPending();
    if (timeoutSeconds) {
        r->timed = true;
        // Both references must be counted before the timer is armed, because its deferred call
        // drops one.
        r->refs = 2;
        r->timer.set(seconds(timeoutSeconds));
    }
    // Completion may run before this returns and free the record, so r is not used afterwards.
    sendStage(*r);
    return STATUS_PENDING;
}

} // namespace velloran::driver
