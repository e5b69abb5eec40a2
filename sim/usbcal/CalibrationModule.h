#pragma once

#include "platform/kernel/Kernel.h"
#include "platform/usb/SimulatedDevice.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::sim {

// A calibration module as a simulated USB device under kusbtmc: a flash memory image with an
// address pointer, moved in chunks (vendor requests 2 and 3 followed by bulk IN or OUT data),
// erased by 4096-byte sector to 0xFF, a switch state, a firmware block, LEDs, temperature and
// humidity, a microcircuit temperature and a heater. It answers the requests of its protocol
// level with their request types (0x40 on level 1, 0x41 and 0xC1 above) and stalls all else.
class CalibrationModule {
public:
    static constexpr std::uint8_t kBulkOut = 0x02, kBulkIn = 0x81;
    static constexpr std::size_t kSectorBytes = 4096;

    struct Identity {
        std::uint16_t vendor = 0x1E1A, product = 0x0C03;
        std::uint16_t revision = 0x0100; // bcdDevice: the hardware id's "&rev_" digits
        int level = 3;                   // the requests it answers
        std::size_t memoryBytes = 1 << 20;
        std::string model = "VX4420,Cal Module";              // written at 240 (up to 20 bytes)
        std::string serial = "SN000001";                      // written at 100 (up to 12 bytes)
        std::optional<std::uint32_t> defaultStateAt = 0x3000; // pointer stored at 440
        std::uint16_t defaultState = 0x0005;
    };
    struct LedState {
        std::uint8_t red = 0, green = 0, blue = 0;
        std::uint8_t blinking = 0;
        std::uint16_t period = 0;
    };

    CalibrationModule(kernel::Kernel& kernel, Identity identity);
    CalibrationModule(const CalibrationModule&) = delete;
    CalibrationModule& operator=(const CalibrationModule&) = delete;

    usb::SimulatedDevice& device() { return device_; }
    const Identity& identity() const { return identity_; }

    // --- state, read and set by tests
    std::vector<std::uint8_t> memory(std::size_t address, std::size_t n) const;
    void setMemory(std::size_t address, const std::vector<std::uint8_t>& bytes);
    std::uint16_t switchState() const;
    void setFirmwareBlock(const std::vector<std::uint8_t>& block26);
    void setClimate(std::uint32_t temperatureBits, std::uint32_t humidityBits); // big-endian out
    void setMicrocircuit(std::uint32_t temperatureBits, std::uint8_t condition);
    std::uint8_t heaterByte() const;
    void setHeaterByte(std::uint8_t b);
    LedState led(std::uint8_t number) const;
    void setLed(std::uint8_t number, LedState state);
    std::uint32_t addressPointer() const;
    // Every vendor request received, accepted or not, and the bulk bytes moved.
    std::vector<usb::SetupPacket> requests() const;
    std::vector<std::vector<std::uint8_t>> requestData() const; // OUT data stages, in order
    std::size_t bulkInBytes() const;
    std::size_t bulkOutBytes() const;
    void clearLog();
    // The next request number `request` is stalled (once).
    void refuseNext(std::uint8_t request);
    // A stuck switch takes its requests and keeps its state.
    void setStuck(bool stuck);
    // Runs (without the module's lock) when a request arrives, before it is answered.
    void onRequest(std::function<void(const usb::SetupPacket&)> hook);
    // Runs (without the module's lock) after every accepted switch request with the new
    // state: what sits behind the module (a simulated analyzer's port) follows it.
    void onSwitch(std::function<void(std::uint16_t)> hook);

private:
    std::optional<usb::Bytes> control(const usb::SetupPacket& s, std::span<const std::byte> data);
    std::optional<usb::Bytes> answer(const usb::SetupPacket& s, std::span<const std::byte> data);
    void received(std::span<const std::byte> data);
    bool typeFits(const usb::SetupPacket& s) const;

    Identity identity_;
    usb::SimulatedDevice device_;
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> memory_;
    std::uint32_t pointer_ = 0;
    std::size_t writeExpected_ = 0;
    std::uint16_t switch_ = 0;
    std::vector<std::uint8_t> firmware_;
    std::uint32_t temperature_ = 0, humidity_ = 0, micro_ = 0;
    std::uint8_t condition_ = 0, heater_ = 1;
    std::map<std::uint8_t, LedState> leds_;
    std::vector<usb::SetupPacket> requests_;
    std::vector<std::vector<std::uint8_t>> requestData_;
    std::size_t bulkIn_ = 0, bulkOut_ = 0;
    std::optional<std::uint8_t> refuse_;
    bool stuck_ = false;
    std::function<void(const usb::SetupPacket&)> hook_;
    std::function<void(std::uint16_t)> switchHook_;
    // One control pipe: requests are taken and finished one at a time, in the order they came.
    std::mutex pipe_;
    std::condition_variable pipeTurn_;
    std::uint64_t pipeNext_ = 0, pipeServing_ = 0;
};

} // namespace velloran::sim
