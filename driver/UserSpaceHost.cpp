#include "driver/UserSpaceHost.h"

#include "driver/Kusbtmc.h"

#include <libusb.h>

namespace velloran::driver {

namespace {

bool isUsbtmc(libusb_device* d) {
    libusb_config_descriptor* c = nullptr;
    if (libusb_get_active_config_descriptor(d, &c) != 0 || !c)
        return false;
    bool yes = false;
    if (c->bNumInterfaces > 0 && c->interface[0].num_altsetting > 0) {
        const auto& alt = c->interface[0].altsetting[0];
        yes = alt.bInterfaceClass == 0xFE && alt.bInterfaceSubClass == 3;
    }
    libusb_free_config_descriptor(c);
    return yes;
}

} // namespace

UserSpaceHost::UserSpaceHost() {
    driverEntry(driver_);
    if (!context_.ok())
        return;
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        hotplugRegistered_ =
            libusb_hotplug_register_callback(
                context_.get(),
                static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                  LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                LIBUSB_HOTPLUG_MATCH_ANY, &UserSpaceHost::hotplug, this, &hotplugHandle_) == 0;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_.get(), &list);
    for (ssize_t i = 0; i < n; ++i)
        attach(list[i]);
    if (list)
        libusb_free_device_list(list, 1);
}

UserSpaceHost::~UserSpaceHost() {
    if (hotplugRegistered_)
        libusb_hotplug_deregister_callback(context_.get(), hotplugHandle_);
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

void UserSpaceHost::attach(libusb_device* d) {
    if (!isUsbtmc(d))
        return;
    {
        std::lock_guard lock(mutex_);
        for (const Attached& a : attached_)
            if (a.key == d)
                return;
    }
    auto device = usb::LibusbDevice::open(context_, d);
    if (!device)
        return;
    auto bus = std::make_unique<usb::BusDevice>(kernel_, *device);
    if (!kernel::ntSuccess(pnp_.addDevice(driver_, bus->pdo())))
        return;
    pnp_.start(bus->pdo());
    std::lock_guard lock(mutex_);
    attached_.push_back({d, std::move(device), std::move(bus)});
}

void UserSpaceHost::detach(libusb_device* d) {
    Attached gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = attached_.begin(); it != attached_.end(); ++it)
            if (it->key == d) {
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

int UserSpaceHost::hotplug(libusb_context*, libusb_device* d, libusb_hotplug_event event,
                           void* self) {
    auto* host = static_cast<UserSpaceHost*>(self);
    // libusb's event thread may not wait for the plug-and-play requests: they run as work.
    libusb_ref_device(d);
    host->kernel_.queueWork([host, d, event] {
        if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)
            host->attach(d);
        else
            host->detach(d);
        libusb_unref_device(d);
    });
    return 0;
}

} // namespace velloran::driver
