#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/usb/SimulatedDevice.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/Personality.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::sim {

// The analyzer simulator as a USBTMC (USB488) device: a simulated USB device whose bulk
// endpoints carry the command language of a Personality in USBTMC messages, whose class
// requests give the status byte (on the interrupt endpoint), device clear and remote/local.
class UsbtmcAnalyzer {
public:
    struct Identity {
        std::uint16_t vendor = 0x1234, product = 0x5678;
        std::string serial = "SIM0001";
        std::uint16_t bulkPacket = 64;
        bool interruptEndpoint = true;
    };

    UsbtmcAnalyzer(kernel::Kernel& kernel, AnalyzerConfig config,
                   std::unique_ptr<Personality> personality, clock::Clock& clock, Identity id);
    UsbtmcAnalyzer(const UsbtmcAnalyzer&) = delete;
    UsbtmcAnalyzer& operator=(const UsbtmcAnalyzer&) = delete;

    usb::SimulatedDevice& device() { return device_; }
    std::string resource() const; // "USB0::0x1234::0x5678::SIM0001::INSTR"

    template <typename F> auto withAnalyzer(F&& f) {
        std::lock_guard lock(analyzer_.mutex());
        return f(analyzer_);
    }
    // Messages as carried out, trailing newline removed; and the remote/local requests.
    std::vector<std::string> messages() const;
    std::vector<std::string> controls() const;

private:
    void received(std::span<const std::byte> data);
    void serveRequests(); // answers REQUEST_DEV_DEP_MSG_IN from the output queue
    std::optional<usb::Bytes> control(const usb::SetupPacket& s);

    Identity id_;
    Analyzer analyzer_;
    std::unique_ptr<Personality> personality_;
    usb::SimulatedDevice device_;

    mutable std::mutex mutex_;
    std::vector<std::byte> stream_; // bulk-OUT bytes not yet parsed
    std::string message_;           // DEV_DEP_MSG_OUT data of the message in progress
    std::string output_;            // response bytes not yet sent
    bool outputEnds_ = false;       // output_ is a whole response (its end is the message end)
    struct Request {
        std::uint8_t tag;
        std::uint32_t max;
    };
    std::vector<Request> requests_;
    std::vector<std::string> messages_, controls_;
};

} // namespace velloran::sim
