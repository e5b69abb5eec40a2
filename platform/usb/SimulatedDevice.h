#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/usb/Descriptors.h"
#include "platform/usb/UsbDevice.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace velloran::usb {

// A USB device in memory, scripted by tests: descriptors as given (malformed ones too), bulk
// and interrupt IN endpoints fed with packets (short, exact multiples, zero-length), bulk OUT
// data handed to a handler, and faults: NAK for ever, stalls, delayed completion (on the
// kernel's clock), failure of the n-th transfer, disconnection with transfers in flight.
// Endpoints are those of `configuration`'s first interface. Thread-safe.
class SimulatedDevice final : public UsbDevice {
public:
    // Bulk OUT data as received, one call per transfer (a zero-length one included).
    using OutHandler = std::function<void(std::uint8_t endpoint, std::span<const std::byte> data)>;
    // Class and vendor requests, and standard ones the device does not answer itself: the
    // reply for IN (cut to the asked length), empty for OUT; nullopt stalls.
    using ControlHandler = std::function<std::optional<Bytes>(const SetupPacket& setup,
                                                              std::span<const std::byte> data)>;

    SimulatedDevice(kernel::Kernel& kernel, Bytes device, Bytes configuration,
                    std::map<std::uint8_t, Bytes> strings = {});
    ~SimulatedDevice() override;

    void control(TransferId id, const SetupPacket& setup, std::span<std::byte> data,
                 TransferDone done) override;
    void transfer(TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                  TransferDone done) override;
    void cancel(TransferId id) override;
    UsbdStatus setConfiguration(std::uint8_t value) override;
    UsbdStatus clearHalt(std::uint8_t endpoint) override;

    // --- scripting
    // `bytes` as packets of the endpoint's size; an exact multiple ends with a zero-length
    // packet when `zeroLengthEnd` is set.
    void queueIn(std::uint8_t endpoint, std::span<const std::byte> bytes,
                 bool zeroLengthEnd = false);
    void queuePacket(std::uint8_t endpoint, std::span<const std::byte> packet);
    // Drops the packets queued on an IN endpoint that no transfer has taken; their bytes.
    std::size_t dropQueued(std::uint8_t endpoint);
    void setNak(std::uint8_t endpoint, bool nak); // 0: the default pipe
    // Selecting a configuration other than 0 fails with `status` (0: it succeeds).
    void refuseConfiguration(UsbdStatus status);
    void stall(std::uint8_t endpoint);
    void setDelay(std::uint8_t endpoint, clock::Duration delay);
    // The n-th transfer from now (1 = next; control transfers count) fails with `status`.
    void failTransfer(int n, UsbdStatus status);
    // Every transfer in flight ends with USBD_STATUS_DEVICE_GONE, keeping the bytes moved;
    // later ones fail at once. The unplug notices run.
    void unplug();
    void onUnplug(std::function<void()> notice);
    void setOutHandler(OutHandler handler);
    void setControlHandler(ControlHandler handler);

    // --- observation
    std::vector<SetupPacket> controlLog() const;
    std::vector<std::size_t> transferLengths(std::uint8_t endpoint) const; // asked lengths
    std::size_t pending(std::uint8_t endpoint) const;
    std::size_t queuedPackets(std::uint8_t endpoint) const;
    std::uint8_t configuration() const;
    bool halted(std::uint8_t endpoint) const;
    std::uint16_t maxPacket(std::uint8_t endpoint) const;

private:
    struct Pending {
        TransferId id;
        std::span<std::byte> data;
        std::size_t got = 0;
        TransferDone done;
    };
    struct Endpoint {
        std::uint16_t maxPacket = 64;
        bool in = false, nak = false, halted = false;
        clock::Duration delay{0};
        std::deque<Bytes> packets;
        std::deque<Pending> pending;
        std::vector<std::size_t> lengths;
    };
    using Completions = std::vector<std::pair<TransferDone, TransferResult>>;
    Endpoint* endpoint(std::uint8_t address);
    const Endpoint* endpoint(std::uint8_t address) const;
    bool takeFailure(UsbdStatus& status);
    void pump(std::uint8_t address, Endpoint& e, Completions& out);
    void finish(Endpoint& e, TransferDone done, TransferResult r, Completions& out);
    void run(Completions& out);
    std::optional<Bytes> standardRequest(const SetupPacket& s, bool& handled);

    kernel::Kernel& kernel_;
    Bytes device_, configuration_;
    std::map<std::uint8_t, Bytes> strings_;
    mutable std::mutex mutex_;
    std::map<std::uint8_t, Endpoint> endpoints_; // by address; 0 the default pipe
    std::vector<SetupPacket> controlLog_;
    std::uint8_t selected_ = 0;
    UsbdStatus refuseConfiguration_ = 0;
    int failCountdown_ = 0;
    UsbdStatus failStatus_ = 0;
    bool unplugged_ = false;
    std::vector<std::function<void()>> unplugNotices_;
    OutHandler outHandler_;
    ControlHandler controlHandler_;
};

} // namespace velloran::usb
