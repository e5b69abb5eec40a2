#include "platform/usb/ReleasingDevice.h"

namespace velloran::usb {

ReleasingDevice::ReleasingDevice(Opener open, std::chrono::milliseconds idle)
    : open_(std::move(open)), idle_(idle), releaser_([this] { releaseWhenIdle(); }) {}

ReleasingDevice::~ReleasingDevice() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    releaser_.join();
    std::unique_ptr<UsbDevice> gone;
    {
        std::lock_guard lock(mutex_);
        gone = std::move(device_);
    }
}

bool ReleasingDevice::isOpen() const {
    std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

UsbDevice* ReleasingDevice::enter(int uses) {
    std::unique_lock lock(mutex_);
    // A device on its way back to the system is opened again only once it is there.
    changed_.wait(lock, [&] { return !closing_; });
    if (!device_)
        device_ = open_();
    if (!device_)
        return nullptr;
    uses_ += uses;
    return device_.get();
}

void ReleasingDevice::leave() {
    {
        std::lock_guard lock(mutex_);
        --uses_;
        lastUse_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
}

// The transfer's completion and the call that submits it are two uses: a completion that
// runs before the call returns leaves the device open under the call.
TransferDone ReleasingDevice::finishing(TransferDone done) {
    return [this, done = std::move(done)](TransferResult r) {
        done(r);
        leave();
    };
}

void ReleasingDevice::releaseWhenIdle() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!device_ || uses_ > 0) {
            changed_.wait(lock);
            continue;
        }
        const auto due = lastUse_ + idle_;
        if (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        // Closed outside the lock: a device may wait for its own completions on the way out.
        std::unique_ptr<UsbDevice> gone = std::move(device_);
        closing_ = true;
        lock.unlock();
        gone.reset();
        lock.lock();
        closing_ = false;
        changed_.notify_all();
    }
}

void ReleasingDevice::control(TransferId id, const SetupPacket& setup, std::span<std::byte> data,
                              TransferDone done) {
    UsbDevice* d = enter(2);
    if (!d) {
        done({kernel::usb::USBD_STATUS_DEVICE_GONE, 0});
        return;
    }
    d->control(id, setup, data, finishing(std::move(done)));
    leave();
}

void ReleasingDevice::transfer(TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                               TransferDone done) {
    UsbDevice* d = enter(2);
    if (!d) {
        done({kernel::usb::USBD_STATUS_DEVICE_GONE, 0});
        return;
    }
    d->transfer(id, endpoint, data, finishing(std::move(done)));
    leave();
}

void ReleasingDevice::cancel(TransferId id) {
    // Only a transfer under way can be cancelled, and it keeps the device open: a closed
    // device is not opened for it. Its completion may run inside the call.
    UsbDevice* d = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!device_ || uses_ == 0)
            return;
        ++uses_;
        d = device_.get();
    }
    d->cancel(id);
    leave();
}

UsbdStatus ReleasingDevice::setConfiguration(std::uint8_t value) {
    UsbDevice* d = enter(1);
    if (!d)
        return kernel::usb::USBD_STATUS_DEVICE_GONE;
    const UsbdStatus s = d->setConfiguration(value);
    leave();
    return s;
}

UsbdStatus ReleasingDevice::clearHalt(std::uint8_t endpoint) {
    UsbDevice* d = enter(1);
    if (!d)
        return kernel::usb::USBD_STATUS_DEVICE_GONE;
    const UsbdStatus s = d->clearHalt(endpoint);
    leave();
    return s;
}

} // namespace velloran::usb
