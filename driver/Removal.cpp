// Stop, removal and surprise removal.
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"

namespace velloran::driver {

using namespace kernel;
using namespace kernel::usb;

namespace {

// Best effort: without a URB, or if the request fails, the stop carries on.
void deconfigure(DeviceExtension& e) {
    Urb* urb = allocateUrb(e.kernel, URB_FUNCTION_SELECT_CONFIGURATION,
                           kSelectConfigurationUrbBytes, kPoolTag);
    if (!urb)
        return;
    submitUrbSync(e, *urb);
    freeUrb(e.kernel, urb, kPoolTag);
}

// Clears the name, so a removal after a surprise removal does nothing here.
void dropLinkName(DeviceExtension& e) {
    if (!e.linkName)
        return;
    e.kernel.interfaces().setState(*e.linkName, false);
    e.linkName.reset();
}

} // namespace

NtStatus stopDevice(DeviceExtension& e, Irp& irp) {
    // Tells removeDevice that the device's own reference is already given back.
    e.stopped = 1;
    if (e.started) {
        disarmWake(e);
        e.started = 0;
        deconfigure(e);
    }
    if (e.linkName)
        e.kernel.interfaces().setState(*e.linkName, false);
    const NtStatus status = passDown(e, irp);
    releaseIo(e); // the device's own reference
    // Requests still running may use the descriptors and read-ahead buffers freed next.
    waitNoOutstandingIo(e);
    freeDeviceBuffers(e);
    return status;
}

NtStatus removeDevice(DeviceExtension& e, Irp& irp) {
    e.removing = true;
    e.started = 0;
    if (!e.stopped)
        releaseIo(e); // the device's own reference
    disarmWake(e);
    // A wait-wake request on its way back still refers to the device: let it finish.
    if (e.wakeCapable || e.waitWakeIrp.load()) {
        e.armGate.wait();
        e.armGate.set();
    }
    waitNoOutstandingIo(e);
    dropLinkName(e);
    const NtStatus status = passDown(e, irp);
    freeDeviceBuffers(e);
    // The extension lives inside the device object, so self is copied out and the destructor runs
    // by hand before ioDeleteDevice releases the memory.
    DeviceObject* self = e.self;
    ioDetachDevice(*e.lower);
    e.~DeviceExtension();
    ioDeleteDevice(*self);
    return status;
}

// Only takes the interface away; counts and buffers stay until removeDevice.
NtStatus surpriseRemoval(DeviceExtension& e, Irp& irp) {
    dropLinkName(e);
    return passDown(e, irp);
}

} // namespace velloran::driver
