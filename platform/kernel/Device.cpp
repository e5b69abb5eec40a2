#include "platform/kernel/Device.h"

#include "platform/kernel/Kernel.h"

namespace velloran::kernel {

namespace {
constexpr PoolTag kDeviceTag = poolTag("Devi");
}

NtStatus ioCreateDevice(DriverObject& driver, std::size_t extensionBytes, std::uint32_t type,
                        std::uint32_t characteristics, bool exclusive, DeviceObject*& device) {
    (void)exclusive;
    device = nullptr;
    Pool& pool = driver.kernel.pool();
    auto* d = pool.make<DeviceObject>(kDeviceTag, driver.kernel, &driver);
    if (!d)
        return STATUS_INSUFFICIENT_RESOURCES;
    if (extensionBytes) {
        d->extension = pool.allocate(PoolType::NonPaged, extensionBytes, kDeviceTag);
        if (!d->extension) {
            pool.destroy(d, kDeviceTag);
            return STATUS_INSUFFICIENT_RESOURCES;
        }
    }
    d->type = type;
    d->characteristics = characteristics;
    d->flags = DO_DEVICE_INITIALIZING;
    device = d;
    return STATUS_SUCCESS;
}

void ioDeleteDevice(DeviceObject& device) {
    Pool& pool = device.kernel.pool();
    pool.free(device.extension, kDeviceTag);
    pool.destroy(&device, kDeviceTag);
}

DeviceObject* ioAttachDeviceToDeviceStack(DeviceObject& source, DeviceObject& target) {
    DeviceObject& top = ioGetAttachedDevice(target);
    if (target.refusesAttach || top.refusesAttach)
        return nullptr;
    top.attached = &source;
    source.stackSize = top.stackSize + 1;
    return &top;
}

void ioDetachDevice(DeviceObject& lower) {
    lower.attached = nullptr;
}

DeviceObject& ioGetAttachedDevice(DeviceObject& device) {
    DeviceObject* d = &device;
    while (d->attached)
        d = d->attached;
    return *d;
}

} // namespace velloran::kernel
