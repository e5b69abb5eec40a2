/*
 * Sends a power request down a device stack and frees it on completion, so the caller learns its
 * outcome only through the callback.
 */
#include "platform/kernel/PowerManager.h"

#include "platform/kernel/Kernel.h"

namespace velloran::kernel {

NtStatus poRequestPowerIrp(DeviceObject& pdo, std::uint8_t minor, PowerState state,
                           PowerCompletion done, void* context) {
    DeviceObject& top = ioGetAttachedDevice(pdo);
    Kernel& kernel = pdo.kernel;
    Irp* irp = ioAllocateIrp(kernel, top.stackSize);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    StackLocation& s = irp->next();
    s.major = IRP_MJ_POWER;
    s.minor = minor;
    s.power = state;
    // This status stands unless something below sets another.
    irp->ioStatus.status = STATUS_NOT_SUPPORTED;
    DeviceObject* target = &pdo;
    irp->onComplete = [&kernel, target, minor, state, done, context](Irp& r) {
        const IoStatusBlock status = r.ioStatus;
        if (done)
            done(*target, minor, state, context, status);
        // Completion may run before poCallDriver returns, so irp must not be touched after that
        // call.
        ioFreeIrp(kernel, &r);
    };
    poCallDriver(top, *irp);
    return STATUS_PENDING;
}

} // namespace velloran::kernel
