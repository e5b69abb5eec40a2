#pragma once

#include "platform/kernel/Irp.h"

namespace velloran::kernel {

// The power manager's services to drivers.
using PowerCompletion = void (*)(DeviceObject& device, std::uint8_t minor, PowerState state,
                                 void* context, const IoStatusBlock& status);

// Sends a new power request (wait wake or set power) to the top of `pdo`'s stack; `done`
// runs once it has completed, then the request is freed. STATUS_PENDING when it was sent,
// STATUS_INSUFFICIENT_RESOURCES when it could not be built.
NtStatus poRequestPowerIrp(DeviceObject& pdo, std::uint8_t minor, PowerState state,
                           PowerCompletion done, void* context);
inline void poStartNextPowerIrp(Irp&) {}
inline NtStatus poCallDriver(DeviceObject& device, Irp& irp) {
    return ioCallDriver(device, irp);
}

} // namespace velloran::kernel
