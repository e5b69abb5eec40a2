#pragma once

#include <cstdint>

namespace velloran::usbcal {

// The calibration modules' vendor requests (bRequest).
enum VendorRequest : std::uint8_t {
    SwitchState = 1,
    ReadChunk = 2,
    WriteChunk = 3,
    SetAddress = 4,
    Erase = 5,
    FirmwareInfo = 16,
    Led = 17,
    TemperatureHumidity = 18,
    MicrocircuitTemperature = 48,
    Heater = 49,
};

// Request types: vendor, host to device, to the device (level 1) or the interface (level 2
// and 3); device to host.
inline constexpr std::uint8_t kVendorToDevice = 0x40;
inline constexpr std::uint8_t kVendorToInterface = 0x41;
inline constexpr std::uint8_t kVendorFromInterface = 0xC1;

inline constexpr std::uint8_t hostToDeviceType(int level) {
    return level >= 2 ? kVendorToInterface : kVendorToDevice;
}

} // namespace velloran::usbcal
