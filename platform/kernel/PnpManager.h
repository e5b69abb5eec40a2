#pragma once

#include "platform/kernel/Device.h"
#include "platform/kernel/Irp.h"
#include "platform/kernel/Pnp.h"

namespace velloran::kernel {

// The plug-and-play manager's side of a device's life: it adds a function driver above a
// physical device object and sends the stack its plug-and-play and system power requests,
// waiting for each at passive level (the plug-and-play thread is the caller's).
class PnpManager {
public:
    explicit PnpManager(Kernel& kernel) : kernel_(kernel) {}

    NtStatus addDevice(DriverObject& driver, DeviceObject& pdo);
    NtStatus start(DeviceObject& pdo) { return send(pdo, IRP_MN_START_DEVICE); }
    NtStatus stop(DeviceObject& pdo) { return send(pdo, IRP_MN_STOP_DEVICE); }
    NtStatus surpriseRemove(DeviceObject& pdo) { return send(pdo, IRP_MN_SURPRISE_REMOVAL); }
    // Sent once every user-mode handle on the stack is closed, as the system does; after it
    // the function driver's device object is gone.
    NtStatus remove(DeviceObject& pdo);
    NtStatus queryCapabilities(DeviceObject& pdo, DeviceCapabilities& caps);
    // Any other minor function (passed down by function drivers).
    NtStatus send(DeviceObject& pdo, std::uint8_t minor, DeviceCapabilities* caps = nullptr);

    // A system power transition: query power, then set power, as the power manager does.
    NtStatus setSystemPower(DeviceObject& pdo, SystemPower state);
    NtStatus queryPower(DeviceObject& pdo, SystemPower state);

private:
    NtStatus sendAndWait(DeviceObject& pdo, Irp& irp);
    Irp* request(DeviceObject& pdo);
    Kernel& kernel_;
};

} // namespace velloran::kernel
