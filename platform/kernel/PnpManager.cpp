/*
 * Builds plug-and-play and power requests, sends them to the top of a device's stack and blocks
 * until they complete. The callers fill the next location, which becomes the top driver's current
 * one, and sendAndWait then frees the request, so it must not be used afterwards.
 */
#include "platform/kernel/PnpManager.h"

#include "platform/kernel/Event.h"
#include "platform/kernel/Kernel.h"

#include <chrono>
#include <thread>

namespace velloran::kernel {

NtStatus PnpManager::addDevice(DriverObject& driver, DeviceObject& pdo) {
    requirePassive("add device");
    return driver.addDevice ? driver.addDevice(driver, pdo) : STATUS_NOT_SUPPORTED;
}

// The system's own plug-and-play and power requests always reach the stack: one that cannot
// be built at once is built again.
Irp* PnpManager::request(DeviceObject& pdo) {
    for (;;)
        if (Irp* irp = ioAllocateIrp(kernel_, ioGetAttachedDevice(pdo).stackSize))
            return irp;
}

NtStatus PnpManager::remove(DeviceObject& pdo) {
    // Polls without a limit: a handle that stays open keeps this call from returning.
    while (ioGetAttachedDevice(pdo).openHandles.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return send(pdo, IRP_MN_REMOVE_DEVICE);
}

NtStatus PnpManager::sendAndWait(DeviceObject& pdo, Irp& irp) {
    Event done(kernel_, Event::Type::Notification, false);
    IoStatusBlock result;
    // The lambda refers to locals of this frame, which stay alive because the wait below ends only
    // after the event is set.
    irp.onComplete = [&](Irp& r) {
        result = r.ioStatus;
        done.set();
    };
    // The result is ignored as it may be STATUS_PENDING; the final status arrives through
    // onComplete.
    ioCallDriver(ioGetAttachedDevice(pdo), irp);
    done.wait();
    ioFreeIrp(kernel_, &irp);
    return result.status;
}

NtStatus PnpManager::send(DeviceObject& pdo, std::uint8_t minor, DeviceCapabilities* caps) {
    requirePassive("plug-and-play request");
    Irp* irp = request(pdo);
    StackLocation& s = irp->next();
    s.major = IRP_MJ_PNP;
    s.minor = minor;
    s.capabilities = caps;
    // Set beforehand, so a request that the drivers complete without touching the status reports
    // as not supported.
    irp->ioStatus.status = STATUS_NOT_SUPPORTED;
    return sendAndWait(pdo, *irp);
}

NtStatus PnpManager::queryCapabilities(DeviceObject& pdo, DeviceCapabilities& caps) {
    caps = {};
    caps.size = sizeof caps;
    caps.version = 1;
    caps.address = 0xFFFFFFFF;
    caps.uiNumber = 0xFFFFFFFF;
    return send(pdo, IRP_MN_QUERY_CAPABILITIES, &caps);
}

NtStatus PnpManager::queryPower(DeviceObject& pdo, SystemPower state) {
    Irp* irp = request(pdo);
    StackLocation& s = irp->next();
    s.major = IRP_MJ_POWER;
    s.minor = IRP_MN_QUERY_POWER;
    s.power = {PowerType::System, state};
    irp->ioStatus.status = STATUS_NOT_SUPPORTED;
    return sendAndWait(pdo, *irp);
}

NtStatus PnpManager::setSystemPower(DeviceObject& pdo, SystemPower state) {
    requirePassive("system power request");
    const NtStatus q = queryPower(pdo, state);
    // A stack that refuses the query is not sent the set request, and the caller gets the query's
    // status.
    if (!ntSuccess(q))
        return q;
    Irp* irp = request(pdo);
    StackLocation& s = irp->next();
    s.major = IRP_MJ_POWER;
    s.minor = IRP_MN_SET_POWER;
    s.power = {PowerType::System, state};
    irp->ioStatus.status = STATUS_NOT_SUPPORTED;
    const NtStatus r = sendAndWait(pdo, *irp);
    kernel_.settle(); // the device request that follows may still be on its way
    return r;
}

} // namespace velloran::kernel
