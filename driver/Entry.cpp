// The driver's entry, the creation of a device object and the routing of plug and play.
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"

#include <new>

namespace velloran::driver {

using namespace kernel;

namespace {
void driverUnload(DriverObject&) {}
} // namespace

NtStatus driverEntry(DriverObject& driver) {
    driver.majorFunction[IRP_MJ_CREATE] = &dispatchCreate;
    driver.majorFunction[IRP_MJ_CLOSE] = &dispatchClose;
    driver.majorFunction[IRP_MJ_READ] = &dispatchRead;
    driver.majorFunction[IRP_MJ_WRITE] = &dispatchWrite;
    driver.majorFunction[IRP_MJ_FLUSH_BUFFERS] = &dispatchFlush;
    driver.majorFunction[IRP_MJ_DEVICE_CONTROL] = &dispatchDeviceControl;
    driver.majorFunction[IRP_MJ_POWER] = &dispatchPower;
    // System-control requests share the plug and play routine, which sees the different major code
    // and only passes them down.
    driver.majorFunction[IRP_MJ_SYSTEM_CONTROL] = &dispatchPnp;
    driver.majorFunction[IRP_MJ_PNP] = &dispatchPnp;
    driver.addDevice = &addDevice;
    driver.unload = &driverUnload;
    return STATUS_SUCCESS;
}

NtStatus addDevice(DriverObject& driver, DeviceObject& pdo) {
    DeviceObject* d = nullptr;
    const NtStatus created =
        ioCreateDevice(driver, sizeof(DeviceExtension), FILE_DEVICE_UNKNOWN, 0, false, d);
    if (!ntSuccess(created))
        return created;
    // The extension is plain memory, so the object is constructed in place and its destructor has
    // to be called by hand before the device is deleted.
    auto* e = new (d->extension) DeviceExtension(driver.kernel);
    e->self = d;
    // With direct I/O, reads and writes arrive with an MDL for the caller's pages and not with a
    // copied buffer.
    d->flags |= DO_DIRECT_IO | DO_POWER_PAGABLE;
    e->lower = ioAttachDeviceToDeviceStack(*d, pdo);
    if (!e->lower) {
        e->~DeviceExtension();
        ioDeleteDevice(*d);
        return STATUS_NOT_SUPPORTED;
    }
    e->pdo = &pdo;
    std::string link;
    NtStatus status = driver.kernel.interfaces().registerInterface(&pdo, kInterfaceGuid, link);
    if (ntSuccess(status)) {
        e->linkName = link;
        status = driver.kernel.interfaces().setState(link, true);
    }
    // A device created outside the driver's entry must have this flag cleared by the driver
    // itself; while it is set, the I/O manager refuses opens.
    d->flags &= ~DO_DEVICE_INITIALIZING;
    return status;
}

NtStatus dispatchPnp(DeviceObject& d, Irp& irp) {
    DeviceExtension& e = extensionOf(d);
    // Minor codes have a meaning only within their major code, so they are compared only for plug
    // and play requests.
    if (irp.current().major == IRP_MJ_PNP) {
        switch (irp.current().minor) {
        case IRP_MN_START_DEVICE:
            return startDevice(e, irp);
        case IRP_MN_QUERY_CAPABILITIES:
            return queryCapabilities(e, irp);
        case IRP_MN_STOP_DEVICE:
            return stopDevice(e, irp);
        case IRP_MN_REMOVE_DEVICE:
            return removeDevice(e, irp);
        case IRP_MN_SURPRISE_REMOVAL:
            return surpriseRemoval(e, irp);
        default:
            break;
        }
    }
    // Plug and play requests not handled above go down too, so that the drivers below still see
    // them.
    return passDown(e, irp);
}

} // namespace velloran::driver
