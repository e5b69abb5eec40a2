// The six device-control requests.
#include "driver/ControlMaps.h"
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"

#include <cstring>

namespace velloran::driver {

using namespace kernel;
using namespace kernel::usb;

namespace {

// The block is cleared first, so the maker's text, written one byte to every second position from
// offset 6, reads as little-endian 16-bit characters. The character at index 2 lands at byte 10.
// The caller must have checked that the buffer holds kDriverInfoBytes.
void writeDriverInfo(std::byte* out) {
    std::memset(out, 0, kDriverInfoBytes);
    out[0] = std::byte{1};
    out[4] = std::byte{16};
    for (std::size_t i = 0; kDriverMaker[i]; ++i)
        out[6 + 2 * i] = static_cast<std::byte>(kDriverMaker[i]);
}

// Resets one pipe, or aborts its transfers first and then resets it, with one URB for both steps.
// After an abort the status returned is the abort's; the result of the reset does not change it.
NtStatus abortResetPipe(DeviceExtension& e, std::uint32_t pipe, bool abort) {
    Urb* urb = allocateUrb(e.kernel, URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL,
                           kPipeRequestUrbBytes, kPoolTag);
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    urb->transfer.pipe = e.pipes[pipe].handle;
    NtStatus s = STATUS_SUCCESS;
    if (abort) {
        urb->header.function = URB_FUNCTION_ABORT_PIPE;
        s = submitUrbSync(e, *urb);
        if (ntSuccess(s)) {
            // The URB still carries the abort's function and status, so both are set again before
            // it is reused.
            urb->header.function = URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL;
            urb->header.status = 0;
            submitUrbSync(e, *urb);
        }
    } else {
        s = submitUrbSync(e, *urb);
    }
    freeUrb(e.kernel, urb, kPoolTag);
    return s;
}

} // namespace

NtStatus resetPipes(DeviceExtension& e, std::uint32_t selector, bool abort) {
    std::uint32_t pipe = kNoPipe;
    switch (selector) {
    case kPipeInterruptIn:
        pipe = e.interruptIn;
        break;
    case kPipeBulkIn:
        pipe = e.bulkIn;
        break;
    case kPipeBulkOut:
        pipe = e.bulkOut;
        break;
    case kPipeAll: {
        NtStatus result = STATUS_SUCCESS;
        // A failing pipe does not stop the loop: the others are still handled, and the last
        // failure is returned.
        for (std::uint32_t k = 0; k < e.pipeCount; ++k)
            if (const NtStatus s = abortResetPipe(e, k, abort); !ntSuccess(s))
                result = s;
        return result;
    }
    default:
        return STATUS_INVALID_PARAMETER;
    }
    // The selector is a known one, but the device has no such pipe.
    if (pipe == kNoPipe)
        return STATUS_NOT_SUPPORTED;
    return abortResetPipe(e, pipe, abort);
}

// Lets a USB error in the URB overrule the status of the submission. The error is kept in
// lastUsbError for USBTMC_GET_LAST_ERROR and translated for the caller; a success leaves the
// earlier error in place.
NtStatus submitRequestUrbSync(DeviceExtension& e, Urb& urb) {
    const NtStatus s = submitUrbSync(e, urb);
    if (usbdError(urb.header.status)) {
        e.lastUsbError = urb.header.status;
        return statusForUsbError(urb.header.status);
    }
    return s;
}

// Sends a control request described by the caller and waits for it. The block holds the eight
// setup bytes, then at offset 8 the address of the outgoing data, four bytes wide for a 32-bit
// process and eight otherwise. Incoming data returns through the system buffer instead. Completing
// the IRP is left to dispatchDeviceControl.
NtStatus sendRequest(DeviceExtension& e, Irp& irp) {
    StackLocation& s = irp.current();
    const bool form32 = s.file && s.file->process32Bit;
    const std::uint32_t blockBytes = form32 ? kSendRequestBytes32 : kSendRequestBytes;
    if (s.ioctl.inputLength < blockBytes || !irp.systemBuffer)
        return STATUS_INVALID_PARAMETER;
    const auto* b = reinterpret_cast<const std::uint8_t*>(irp.systemBuffer);
    // The fields are copied out now because an IN request receives its data over this same system
    // buffer. The 16-bit fields are little-endian: bytes 0x12, 0x01 give 0x0112.
    const std::uint8_t requestType = b[0], request = b[1];
    const auto value = static_cast<std::uint16_t>(b[2] | b[3] << 8);
    const auto index = static_cast<std::uint16_t>(b[4] | b[5] << 8);
    const auto length = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    std::uint64_t pointer = 0;
    if (form32) {
        std::int32_t p32;
        std::memcpy(&p32, b + 8, 4);
        // The address is sign-extended, so 0x80001000 becomes 0xFFFFFFFF80001000.
        pointer = static_cast<std::uint64_t>(static_cast<std::int64_t>(p32));
    } else {
        std::memcpy(&pointer, b + 8, 8);
    }
    const bool in = (requestType & 0x80) != 0;
    // The device's data is received directly into the system buffer, so the output size must cover
    // the full length asked for.
    if (in && s.ioctl.outputLength < length)
        return STATUS_INVALID_PARAMETER;
    const auto* data = reinterpret_cast<const std::byte*>(static_cast<std::uintptr_t>(pointer));
    // The caller's data is checked before it is copied: a null address is the only one this
    // model can tell apart from readable memory.
    if (!in && irp.requestorMode == Mode::User && length && !data)
        return STATUS_ACCESS_VIOLATION;
    // Decided before anything is allocated, so a refusal has nothing to free.
    const auto function = controlFunction(requestType, request);
    if (!function)
        return STATUS_INVALID_PARAMETER;
    Urb* urb = allocateUrb(e.kernel, *function, kControlTransferUrbBytes, kPoolTag);
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Outgoing data lies outside the system buffer, so it gets a nonpaged copy that is held until
    // the synchronous submit has returned.
    std::byte* copy = nullptr;
    if (!in && length) {
        copy =
            static_cast<std::byte*>(e.kernel.pool().allocate(PoolType::NonPaged, length, kPoolTag));
        if (!copy) {
            freeUrb(e.kernel, urb, kPoolTag);
            return STATUS_INSUFFICIENT_RESOURCES;
        }
        std::memcpy(copy, data, length);
    }
    urb->control.transferFlags = in ? USBD_TRANSFER_DIRECTION_IN : 0;
    urb->control.transferLength = length;
    urb->control.buffer = in ? irp.systemBuffer : copy;
    urb->control.requestType = requestType;
    urb->control.request = request;
    urb->control.value = value;
    urb->control.index = index;
    const NtStatus status = submitRequestUrbSync(e, *urb);
    // The bytes the device sent, not the length asked: the rest of the buffer holds nothing.
    irp.ioStatus.information = in && ntSuccess(status) ? urb->control.transferLength : 0;
    freeUrb(e.kernel, urb, kPoolTag);
    e.kernel.pool().free(copy, kPoolTag);
    return status;
}

NtStatus dispatchDeviceControl(DeviceObject& d, Irp& irp) {
    DeviceExtension& e = extensionOf(d);
    // The I/O count is taken before the state is checked, so a removal that waits for outstanding
    // I/O cannot slip in between the check and the work. Each way out gives the count back.
    acquireIo(e);
    if (!serving(e)) {
        completeRequest(irp, STATUS_DELETE_PENDING);
        releaseIo(e);
        return STATUS_DELETE_PENDING;
    }
    irp.ioStatus.information = 0;
    const StackLocation& s = irp.current();
    NtStatus status = STATUS_SUCCESS;
    switch (s.ioctl.code) {
    case USBTMC_GET_INFO:
        if (s.ioctl.outputLength < kDriverInfoBytes || !irp.systemBuffer) {
            status = STATUS_INVALID_PARAMETER;
        } else {
            writeDriverInfo(irp.systemBuffer);
            irp.ioStatus.information = kDriverInfoBytes;
        }
        break;
    case USBTMC_CANCEL_IO:
    case USBTMC_RESET_PIPE:
        if (s.ioctl.inputLength < 4 || !irp.systemBuffer) {
            status = STATUS_INVALID_PARAMETER;
        } else {
            std::uint32_t selector;
            std::memcpy(&selector, irp.systemBuffer, 4);
            status = resetPipes(e, selector, s.ioctl.code == USBTMC_CANCEL_IO);
        }
        break;
    case USBTMC_WAIT_INTERRUPT:
        if (e.interruptIn == kNoPipe ||
            s.ioctl.outputLength < e.pipes[e.interruptIn].maximumPacketSize || !irp.systemBuffer) {
            status = STATUS_INVALID_PARAMETER;
            break;
        }
        // waitInterrupt takes over the IRP, so this path returns its status and does not complete
        // the request here.
        status = waitInterrupt(e, irp, e.interruptIn);
        releaseIo(e);
        return status;
    case USBTMC_SEND_REQUEST:
        status = sendRequest(e, irp);
        if (!ntSuccess(status))
            irp.ioStatus.information = 0;
        break;
    case USBTMC_GET_LAST_ERROR:
        if (s.ioctl.outputLength < 4 || !irp.systemBuffer) {
            status = STATUS_INVALID_PARAMETER;
        } else {
            const std::uint32_t last = e.lastUsbError.load();
            std::memcpy(irp.systemBuffer, &last, 4);
            irp.ioStatus.information = 4;
        }
        break;
    default:
        status = STATUS_NOT_SUPPORTED;
        break;
    }
    irp.ioStatus.status = status;
    // The IRP must not be touched after this call, so the status is returned from the local
    // variable.
    ioCompleteRequest(irp);
    releaseIo(e);
    return status;
}

} // namespace velloran::driver
