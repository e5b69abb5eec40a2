/*
 * Lists, opens and watches the machine's USB devices through libusb. present() and arrival notices
 * put each device into known_ under a key made from its pointer, open() looks the key up there,
 * and a departure removes it. Each entry holds one libusb reference, which keeps the address from
 * being reused, so a key names one device while it is known. mutex_ guards known_ and changed_.
 */
#include "platform/usb/LibusbHostDevices.h"

#include <libusb.h>

namespace velloran::usb {

namespace {

std::uint64_t keyOf(libusb_device* d) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(d));
}

} // namespace

LibusbHostDevices::LibusbHostDevices() = default;

LibusbHostDevices::~LibusbHostDevices() {
    // Notices are stopped first, so no new arrival adds an entry while the references are given
    // back.
    unwatch();
    std::lock_guard lock(mutex_);
    for (auto& [key, d] : known_)
        libusb_unref_device(d);
    known_.clear();
}

HostDevices::Candidate LibusbHostDevices::describe(libusb_device* d) {
    Candidate c;
    c.key = keyOf(d);
    libusb_device_descriptor dd{};
    // When the descriptor cannot be read the ids stay 0, but the candidate is still returned.
    if (libusb_get_device_descriptor(d, &dd) == 0) {
        c.vendor = dd.idVendor;
        c.product = dd.idProduct;
    }
    libusb_config_descriptor* config = nullptr;
    // A device without an active configuration is reported with usbtmc false.
    if (libusb_get_active_config_descriptor(d, &config) == 0 && config) {
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const auto& alt = config->interface[0].altsetting[0];
            c.usbtmc = alt.bInterfaceClass == 0xFE && alt.bInterfaceSubClass == 3;
        }
        libusb_free_config_descriptor(config);
    }
    return c;
}

std::uint64_t LibusbHostDevices::remember(libusb_device* d) {
    std::lock_guard lock(mutex_);
    const std::uint64_t key = keyOf(d);
    // The reference is taken only for a new entry, so listing the same device repeatedly still
    // leaves one for forget() to release.
    if (known_.emplace(key, d).second)
        libusb_ref_device(d);
    return key;
}

void LibusbHostDevices::forget(libusb_device* d) {
    std::lock_guard lock(mutex_);
    const auto it = known_.find(keyOf(d));
    if (it == known_.end())
        return;
    libusb_unref_device(it->second);
    known_.erase(it);
}

std::vector<HostDevices::Candidate> LibusbHostDevices::present() {
    std::vector<Candidate> out;
    if (!context_.ok())
        return out;
    libusb_device** list = nullptr;
    // A negative count reports an error: the loop does not run and `list` stays null.
    const ssize_t n = libusb_get_device_list(context_.get(), &list);
    for (ssize_t i = 0; i < n; ++i) {
        remember(list[i]);
        out.push_back(describe(list[i]));
    }
    if (list)
        libusb_free_device_list(list, 1);
    return out;
}

std::unique_ptr<UsbDevice> LibusbHostDevices::open(std::uint64_t key) {
    libusb_device* d = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto it = known_.find(key);
        if (it == known_.end())
            return nullptr;
        d = it->second;
        // A reference of our own, because a departure may call forget() as soon as the lock is
        // released. The opened handle keeps the device alive by itself, so it is dropped after the
        // opening.
        libusb_ref_device(d);
    }
    auto device = LibusbDevice::open(context_, d);
    libusb_unref_device(d);
    return device;
}

int LibusbHostDevices::hotplug(libusb_context*, libusb_device* d, int event, void* self) {
    auto* host = static_cast<LibusbHostDevices*>(self);
    const bool arrived = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
    // Remembered before the notice, and forgotten only after it on departure, so the key is valid
    // in open() while `changed` runs.
    if (arrived)
        host->remember(d);
    // Called through a copy without the lock, since `changed` may call methods that take mutex_.
    Arrival changed;
    {
        std::lock_guard lock(host->mutex_);
        changed = host->changed_;
    }
    if (changed)
        changed(describe(d), arrived);
    if (!arrived)
        host->forget(d);
    // Zero keeps the callback registered; libusb removes one that returns 1.
    return 0;
}

void LibusbHostDevices::watch(Arrival changed) {
    {
        std::lock_guard lock(mutex_);
        changed_ = std::move(changed);
    }
    // A second watch() only replaces the receiver. Without hot-plug support the receiver is stored
    // but gets no notices. Devices already present are not announced, because no enumeration flag
    // is given.
    if (hotplugRegistered_ || !context_.ok() || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return;
    hotplugRegistered_ = libusb_hotplug_register_callback(
                             context_.get(),
                             static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                               LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                             LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY,
                             LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                             [](libusb_context* c, libusb_device* d, libusb_hotplug_event e,
                                void* self) { return hotplug(c, d, e, self); },
                             this, &hotplugHandle_) == 0;
}

void LibusbHostDevices::unwatch() {
    // Done without holding mutex_, which hotplug() takes on the event thread.
    if (hotplugRegistered_)
        libusb_hotplug_deregister_callback(context_.get(), hotplugHandle_);
    hotplugRegistered_ = false;
    std::lock_guard lock(mutex_);
    changed_ = {};
}

} // namespace velloran::usb
