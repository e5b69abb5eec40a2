#pragma once

#include "platform/usb/UsbDevice.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;
struct libusb_transfer;

namespace velloran::usb {

// The process's libusb context with its event thread, which runs every transfer's completion.
class LibusbContext {
public:
    // Fails (ok() false) when libusb cannot be initialised.
    LibusbContext();
    ~LibusbContext();
    LibusbContext(const LibusbContext&) = delete;
    LibusbContext& operator=(const LibusbContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    libusb_context* get() const { return context_; }

private:
    libusb_context* context_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread events_;
};

// A real device through libusb's asynchronous interface: control, bulk and interrupt
// transfers, cancellation, configuration and halt clearing. The first interface of the
// configuration is claimed (the kernel's own driver detached from it while we hold it, and
// attached again when this object goes).
class LibusbDevice final : public UsbDevice {
public:
    // nullptr when the device cannot be opened.
    static std::unique_ptr<LibusbDevice> open(LibusbContext& context, libusb_device* device);
    ~LibusbDevice() override;

    void control(TransferId id, const SetupPacket& setup, std::span<std::byte> data,
                 TransferDone done) override;
    void transfer(TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                  TransferDone done) override;
    void cancel(TransferId id) override;
    UsbdStatus setConfiguration(std::uint8_t value) override;
    UsbdStatus clearHalt(std::uint8_t endpoint) override;

    // Maps a libusb transfer status or error code to a USB status.
    static UsbdStatus usbdStatus(int libusbStatus);

private:
    struct Pending;
    explicit LibusbDevice(libusb_device_handle* handle) : handle_(handle) {}
    static void callback(libusb_transfer* t);
    void submit(TransferId id, libusb_transfer* t, std::unique_ptr<Pending> p);
    std::uint8_t endpointType(std::uint8_t endpoint);

    libusb_device_handle* handle_;
    std::mutex mutex_;
    std::map<TransferId, libusb_transfer*> inFlight_;
    std::map<std::uint8_t, std::uint8_t> types_; // endpoint address -> transfer type
    bool claimed_ = false;
};

} // namespace velloran::usb
