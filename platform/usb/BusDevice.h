#pragma once

#include "platform/kernel/Device.h"
#include "platform/kernel/Irp.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Pnp.h"
#include "platform/usb/UsbDevice.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace velloran::usb {

// The bus driver's physical device object for one USB device: it takes the function driver's
// typed request blocks (IOCTL_INTERNAL_USB_SUBMIT_URB) and turns them into transfers of the
// UsbDevice behind it, answers plug-and-play (start, capabilities) and keeps a wait-wake
// request until the device wakes the system or it is cancelled.
class BusDevice {
public:
    BusDevice(kernel::Kernel& kernel, UsbDevice& device);
    // Every request still held is ended first; the function driver must have been removed.
    ~BusDevice();
    BusDevice(const BusDevice&) = delete;
    BusDevice& operator=(const BusDevice&) = delete;

    kernel::DeviceObject& pdo() { return *pdo_; }

    // What the bus reports to a capabilities query (size, version, address kept from the
    // request); defaults: D0 in S0, D3 in S1 to S5, not wake-capable (DeviceWake D0).
    void setCapabilities(const kernel::DeviceCapabilities& caps);
    // A plug-and-play start fails with this status (STATUS_SUCCESS: it succeeds).
    void setStartStatus(kernel::NtStatus status) { startStatus_ = status; }
    // Wait-wake requests complete at once with this status (nullopt: they wait).
    void setWaitWakeAnswer(std::optional<kernel::NtStatus> status);
    // Completes the held wait-wake request (the device woke the system).
    bool wake(kernel::NtStatus status = kernel::STATUS_SUCCESS);

    bool waitWakeHeld() const;
    int waitWakeRequests() const { return waitWakes_.load(); }
    std::vector<std::uint32_t> devicePowerStates() const; // as set, in order
    std::vector<std::uint8_t> pnpRequests() const;        // minor functions received
    std::size_t transfersInFlight() const;

private:
    struct InFlight {
        kernel::Irp* irp;
        kernel::usb::Urb* urb;
        std::vector<std::byte> buffer; // control data bounce (none for bulk)
        std::uint8_t endpoint;
    };
    static kernel::NtStatus dispatch(kernel::DeviceObject& d, kernel::Irp& irp);
    static void cancelTransfer(kernel::DeviceObject* d, kernel::Irp& irp);
    static void cancelWaitWake(kernel::DeviceObject* d, kernel::Irp& irp);
    kernel::NtStatus submit(kernel::Irp& irp);
    kernel::NtStatus selectConfiguration(kernel::usb::Urb& urb);
    kernel::NtStatus startTransfer(kernel::Irp& irp, kernel::usb::Urb& urb, bool control);
    void finishTransfer(TransferId id, TransferResult r);
    kernel::NtStatus pnp(kernel::Irp& irp);
    kernel::NtStatus power(kernel::Irp& irp);
    void abortPipe(std::uint8_t endpoint);

    kernel::Kernel& kernel_;
    UsbDevice& device_;
    kernel::DriverObject driver_;
    kernel::DeviceObject* pdo_ = nullptr;
    kernel::DeviceCapabilities caps_{};
    std::atomic<kernel::NtStatus> startStatus_{kernel::STATUS_SUCCESS};

    mutable std::mutex mutex_;
    std::map<TransferId, InFlight> inFlight_;
    TransferId nextId_ = 1;
    std::map<kernel::usb::PipeHandle, std::uint8_t> pipes_; // handle -> endpoint address
    std::optional<kernel::NtStatus> waitWakeAnswer_;
    kernel::Irp* waitWake_ = nullptr;
    std::atomic<int> waitWakes_{0};
    std::vector<std::uint32_t> deviceStates_;
    std::vector<std::uint8_t> pnpLog_;
};

} // namespace velloran::usb
