#pragma once

#include "platform/usb/HostDevices.h"
#include "platform/usb/LibusbDevice.h"

#include <map>
#include <mutex>

struct libusb_device;

namespace velloran::usb {

// The machine's USB devices through libusb: listed from what the system reports without
// opening any, opened one by one as LibusbDevice, and followed by hot-plug notices where
// libusb offers them.
class LibusbHostDevices final : public HostDevices {
public:
    LibusbHostDevices();
    ~LibusbHostDevices() override;
    LibusbHostDevices(const LibusbHostDevices&) = delete;
    LibusbHostDevices& operator=(const LibusbHostDevices&) = delete;

    bool usable() const { return context_.ok(); } // libusb initialised

    std::vector<Candidate> present() override;
    std::unique_ptr<UsbDevice> open(std::uint64_t key) override;
    void watch(Arrival changed) override;
    void unwatch() override;

    // What the descriptors say of one device, read without opening it.
    static Candidate describe(libusb_device* device);

private:
    static int hotplug(struct libusb_context*, libusb_device* device, int event, void* self);
    // Keeps a reference of the device while it is known.
    std::uint64_t remember(libusb_device* device);
    void forget(libusb_device* device);

    LibusbContext context_;
    std::mutex mutex_;
    std::map<std::uint64_t, libusb_device*> known_;
    Arrival changed_;
    int hotplugHandle_ = 0;
    bool hotplugRegistered_ = false;
};

} // namespace velloran::usb
