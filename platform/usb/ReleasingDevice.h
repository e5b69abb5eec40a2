#pragma once

#include "platform/usb/UsbDevice.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velloran::usb {

// A device opened only while it is used: the first transfer opens it, and once no transfer
// or call has been under way for `idle`, it is closed again, so that between uses it belongs
// to the system (its kernel driver). A device that cannot be opened fails the transfer with
// USBD_STATUS_DEVICE_GONE.
class ReleasingDevice final : public UsbDevice {
public:
    using Opener = std::function<std::unique_ptr<UsbDevice>()>;
    ReleasingDevice(Opener open, std::chrono::milliseconds idle);
    ~ReleasingDevice() override;
    ReleasingDevice(const ReleasingDevice&) = delete;
    ReleasingDevice& operator=(const ReleasingDevice&) = delete;

    void control(TransferId id, const SetupPacket& setup, std::span<std::byte> data,
                 TransferDone done) override;
    void transfer(TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                  TransferDone done) override;
    void cancel(TransferId id) override;
    UsbdStatus setConfiguration(std::uint8_t value) override;
    UsbdStatus clearHalt(std::uint8_t endpoint) override;

    bool isOpen() const;

private:
    // Opens when needed and counts `uses`; null when the device cannot be opened.
    UsbDevice* enter(int uses);
    void leave();
    TransferDone finishing(TransferDone done);
    void releaseWhenIdle();

    Opener open_;
    const std::chrono::milliseconds idle_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<UsbDevice> device_;
    int uses_ = 0; // calls into the device and transfers not yet done
    std::chrono::steady_clock::time_point lastUse_;
    bool ending_ = false;
    bool closing_ = false; // the releaser is closing the device
    std::thread releaser_;
};

} // namespace velloran::usb
