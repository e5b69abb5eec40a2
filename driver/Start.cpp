// The start of a device: descriptors, configuration, pipe table, capabilities.
#include "driver/ConfigurationWalk.h"
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstring>

namespace velloran::driver {

using namespace kernel;
using namespace kernel::usb;

namespace {

std::byte* poolBytes(DeviceExtension& e, std::size_t n) {
    return static_cast<std::byte*>(e.kernel.pool().allocate(PoolType::NonPaged, n, kPoolTag));
}

// A descriptor read on the default pipe into `buffer`; `got` receives the bytes returned.
NtStatus readDescriptor(DeviceExtension& e, std::uint8_t type, std::byte* buffer,
                        std::uint32_t length, std::uint32_t& got) {
    Urb* urb = allocateUrb(e.kernel, URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE,
                           kControlDescriptorUrbBytes, kPoolTag);
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    urb->control.transferFlags = USBD_TRANSFER_DIRECTION_IN;
    urb->control.transferLength = length;
    urb->control.buffer = buffer;
    // Descriptor type in the high byte, index 0 in the low: type 2 gives 0x0200.
    urb->control.value = static_cast<std::uint16_t>(type << 8);
    const NtStatus s = submitUrbSync(e, *urb);
    got = urb->control.transferLength;
    freeUrb(e.kernel, urb, kPoolTag);
    return s;
}

NtStatus readDeviceDescriptor(DeviceExtension& e) {
    if (!e.deviceDescriptor)
        e.deviceDescriptor = poolBytes(e, 18);
    if (!e.deviceDescriptor)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::uint32_t got = 0;
    return readDescriptor(e, 1, e.deviceDescriptor, 18, got);
}

// Reads the 9-byte header for the total length, then, if there is more, the whole descriptor.
// configLength counts only bytes that arrived, so it stays 0 next to a buffer whose second read
// failed; that buffer is freed by the next start or by freeDeviceBuffers.
NtStatus readConfigurationDescriptor(DeviceExtension& e) {
    e.kernel.pool().free(e.configDescriptor, kPoolTag); // left by a start that failed
    e.configDescriptor = nullptr;
    e.configLength = 0;
    std::byte* head = poolBytes(e, 9);
    if (!head)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::uint32_t got = 0;
    NtStatus s = readDescriptor(e, 2, head, 9, got);
    if (!ntSuccess(s)) {
        e.kernel.pool().free(head, kPoolTag);
        return s;
    }
    const auto* h = reinterpret_cast<const std::uint8_t*>(head);
    // Bytes 2 and 3 hold the total, low byte first: 0x20, 0x00 gives 32 and a second read of 32
    // bytes. With fewer than 4 bytes received the field is incomplete, so the count received is
    // used and no second read follows.
    const std::uint32_t total = got >= 4 ? static_cast<std::uint32_t>(h[2] | h[3] << 8) : got;
    e.configDescriptor = head;
    e.configLength = std::min<std::uint32_t>(got, 9);
    if (total > 9) {
        e.kernel.pool().free(head, kPoolTag);
        e.configDescriptor = poolBytes(e, total);
        e.configLength = 0;
        if (!e.configDescriptor)
            return STATUS_INSUFFICIENT_RESOURCES;
        s = readDescriptor(e, 2, e.configDescriptor, total, got);
        if (!ntSuccess(s))
            return s;
        e.configLength = std::min(got, total);
    } else {
        e.configLength = std::min(e.configLength, total);
    }
    return STATUS_SUCCESS;
}

// Chooses the pipes from the descriptor, selects the configuration, then copies the pipe
// information the bus driver filled in. The indexes in bulkIn, bulkOut and interruptIn are
// positions in the endpoint list, and e.pipes is indexed by the same numbers.
NtStatus configure(DeviceExtension& e) {
    NtStatus s = readConfigurationDescriptor(e);
    if (!ntSuccess(s))
        return s;
    const auto* c = reinterpret_cast<const std::uint8_t*>(e.configDescriptor);
    ConfigurationLayout layout;
    // A descriptor that runs past what was received, or is too short to advance, is refused.
    if (!walkConfiguration(c, e.configLength, layout))
        return STATUS_UNSUCCESSFUL;
    const std::uint8_t* iface = c + layout.interfaceOffset;
    // Only the first interface is configured, listed once.
    Urb* urb = createConfigurationRequest(e.kernel, c, {iface});
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    e.bulkIn = e.bulkOut = e.interruptIn = kNoPipe;
    InterfaceInformation& info = urb->select.interfaces.front();
    for (std::size_t k = 0; k < layout.endpointOffsets.size(); ++k) {
        const std::uint8_t* ep = c + layout.endpointOffsets[k];
        const auto index = static_cast<std::uint32_t>(k);
        // The low two bits of byte 3 are the transfer type; bit 7 of byte 2 is the direction.
        // Address 0x81 with type 2 sets bulkIn, 0x02 sets bulkOut. If several endpoints match, the
        // last one wins.
        if ((ep[3] & 3) == UsbdPipeBulk) {
            if (k < info.pipes.size())
                info.pipes[k].maximumTransferSize = 65536;
            (ep[2] & 0x80 ? e.bulkIn : e.bulkOut) = index;
        } else if ((ep[3] & 3) == UsbdPipeInterrupt) {
            e.interruptIn = index;
        }
    }
    s = submitUrbSync(e, *urb);
    if (!ntSuccess(s)) {
        freeUrb(e.kernel, urb, kConfigurationRequestTag);
        return STATUS_IO_DEVICE_ERROR;
    }
    e.configHandle = urb->select.handle;
    // The copy below is bounded by kMaxPipes, so an interface with more pipes is refused first.
    if (info.pipes.size() > kMaxPipes) {
        freeUrb(e.kernel, urb, kConfigurationRequestTag);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    e.interfaceDescriptor = e.configDescriptor + layout.interfaceOffset;
    e.pipeCount = static_cast<std::uint32_t>(info.pipes.size());
    for (std::size_t k = 0; k < info.pipes.size(); ++k) {
        e.pipes[k] = info.pipes[k];
        const PipeInformation& p = e.pipes[k];
        if (p.pipeType == UsbdPipeBulk && (p.endpointAddress & 0x80)) {
            ReadAhead& ra = e.readAhead[k];
            // Room for two packets: 1024 bytes for a 512-byte endpoint. A buffer from an earlier
            // failed start is kept.
            if (!ra.base)
                ra.base = poolBytes(e, 2u * p.maximumPacketSize);
            if (!ra.base) {
                freeUrb(e.kernel, urb, kConfigurationRequestTag);
                return STATUS_INSUFFICIENT_RESOURCES;
            }
            ra.position = ra.base;
            ra.residual = 0;
        }
    }
    freeUrb(e.kernel, urb, kConfigurationRequestTag);
    return STATUS_SUCCESS;
}

// Wakes the waiting thread and keeps the I/O manager off the request, which its sender still reads
// and frees.
NtStatus signalAndStop(DeviceObject*, Irp&, void* context) {
    static_cast<Event*>(context)->set();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NtStatus readCapabilities(DeviceExtension& e) {
    Irp* irp = ioAllocateIrp(e.kernel, e.lower->stackSize);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    DeviceCapabilities caps{};
    caps.size = sizeof caps;
    caps.version = 1;
    caps.address = 0xFFFFFFFF;
    caps.uiNumber = 0xFFFFFFFF;
    Event done(e.kernel, Event::Type::Notification, false);
    StackLocation& s = irp->next();
    s.major = IRP_MJ_PNP;
    s.minor = IRP_MN_QUERY_CAPABILITIES;
    s.capabilities = &caps;
    // Plug and play requests start out as not supported, the answer if no lower driver handles
    // this one.
    irp->ioStatus.status = STATUS_NOT_SUPPORTED;
    irp->setCompletion(&signalAndStop, &done, true, true, true);
    ioCallDriver(*e.lower, *irp);
    // Waits whatever ioCallDriver returned: caps and done live on this stack and are in use until
    // completion.
    done.wait();
    const NtStatus status = irp->ioStatus.status;
    ioFreeIrp(e.kernel, irp);
    if (ntSuccess(status)) {
        e.caps = caps;
        e.wakeCapable = caps.deviceWake != PowerDeviceD0;
    }
    return status;
}

} // namespace

// The lower drivers start first, since descriptors cannot be read before the bus has started the
// device. started is set last, so serving() refuses I/O until pipes, buffers and locks are ready.
NtStatus startDevice(DeviceExtension& e, Irp& irp) {
    e.stopped = 0;
    // Kept when the start fails; removeDevice gives it back because stopped is still 0.
    acquireIo(e); // the device's own reference
    NtStatus s = forwardAndWait(e, irp);
    if (!ntSuccess(s))
        return completeRequest(irp, s);
    s = readDeviceDescriptor(e);
    if (ntSuccess(s))
        s = configure(e);
    if (!ntSuccess(s))
        return completeRequest(irp, s);
    // Created signalled, which means free. freeDeviceBuffers leaves the locks in place, so a
    // restart does not create them again.
    for (std::uint32_t k = 0; k < e.pipeCount; ++k)
        if (e.readAhead[k].base && !e.readAhead[k].lock)
            e.readAhead[k].lock.emplace(e.kernel, Event::Type::Synchronization, true);
    if (ntSuccess(readCapabilities(e)) && e.wakeCapable)
        armWake(e, e.caps.systemWake);
    // A start after a stop makes the device reachable again.
    if (e.linkName)
        e.kernel.interfaces().setState(*e.linkName, true);
    e.started = 1;
    return completeRequest(irp, STATUS_SUCCESS);
}

NtStatus queryCapabilities(DeviceExtension& e, Irp& irp) {
    const NtStatus s = forwardAndWait(e, irp);
    // The flags are added after the lower drivers have answered, so their reply cannot overwrite
    // them.
    if (ntSuccess(s) && irp.current().capabilities)
        irp.current().capabilities->flags |= kCapRemovable | kCapSurpriseRemovalOk;
    return completeRequest(irp, s);
}

// Callers wait for outstanding I/O to end first. It can run twice, at a stop and at the removal
// after it, so the pointers are nulled to keep a buffer from being freed again.
void freeDeviceBuffers(DeviceExtension& e) {
    Pool& pool = e.kernel.pool();
    pool.free(e.deviceDescriptor, kPoolTag);
    pool.free(e.configDescriptor, kPoolTag);
    e.deviceDescriptor = e.configDescriptor = nullptr;
    e.interfaceDescriptor = nullptr;
    e.configLength = 0;
    for (ReadAhead& ra : e.readAhead) {
        pool.free(ra.base, kPoolTag);
        ra.base = ra.position = nullptr;
        ra.residual = 0;
    }
}

} // namespace velloran::driver
