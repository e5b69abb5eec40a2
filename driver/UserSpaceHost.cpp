#include "driver/UserSpaceHost.h"

#include "driver/Kusbtmc.h"

namespace velloran::driver {

UserSpaceHost::UserSpaceHost(usb::HostDevices& devices, Wanted wanted,
                             std::chrono::milliseconds idle)
    : source_(devices), wanted_(std::move(wanted)), idle_(idle) {
    driverEntry(driver_);
    // The system's notices may not wait for the plug-and-play requests: they run as work.
    source_.watch([this](const usb::HostDevices::Candidate& c, bool arrived) {
        kernel_.queueWork([this, c, arrived] {
            if (arrived)
                attach(c);
            else
                detach(c.key);
        });
    });
    for (const auto& c : source_.present())
        attach(c);
}

UserSpaceHost::~UserSpaceHost() {
    source_.unwatch();
    kernel_.settle();
    std::vector<Attached> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(attached_);
    }
    for (Attached& a : all)
        pnp_.remove(a.bus->pdo());
    kernel_.settle();
}

std::size_t UserSpaceHost::devices() const {
    std::lock_guard lock(mutex_);
    return attached_.size();
}

void UserSpaceHost::attach(const usb::HostDevices::Candidate& c) {
    if (!wanted_(c))
        return;
    {
        std::lock_guard lock(mutex_);
        for (const Attached& a : attached_)
            if (a.key == c.key)
                return;
    }
    auto device = std::make_unique<usb::ReleasingDevice>(
        [this, key = c.key] { return source_.open(key); }, idle_);
    auto bus = std::make_unique<usb::BusDevice>(kernel_, *device);
    if (!kernel::ntSuccess(pnp_.addDevice(driver_, bus->pdo())))
        return;
    pnp_.start(bus->pdo());
    std::lock_guard lock(mutex_);
    attached_.push_back({c.key, std::move(device), std::move(bus)});
}

void UserSpaceHost::detach(std::uint64_t key) {
    Attached gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = attached_.begin(); it != attached_.end(); ++it)
            if (it->key == key) {
                gone = std::move(*it);
                attached_.erase(it);
                break;
            }
    }
    if (!gone.bus)
        return;
    pnp_.surpriseRemove(gone.bus->pdo());
    pnp_.remove(gone.bus->pdo()); // once the handles on it are closed
}

} // namespace velloran::driver
