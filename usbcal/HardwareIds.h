#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velloran::usbcal {

// The USB hardware ids of the three module generations, lower case, each
// "vid_XXXX&pid_XXXX". The build's list (VELLORAN_CALIBRATION_MODULE_IDS, from which the
// package's udev rules are made too) holds unless the environment variable
// VEXLINK_HARDWARE_IDS gives three comma-separated ids in generation order.
struct HardwareIds {
    std::array<std::string, 3> generations;

    static HardwareIds testValues();
    // The build's list.
    static HardwareIds builtIn();
    // VEXLINK_HARDWARE_IDS when it holds three well-formed ids, else the build's list.
    static HardwareIds fromEnvironment();
    // nullopt unless `text` is three comma-separated ids of the form above (any case).
    static std::optional<HardwareIds> parse(const std::string& text);

    // Whether a device of these descriptor ids is one of the generations' modules.
    bool names(std::uint16_t vendor, std::uint16_t product) const;
};

// What a module's hardware id says about it.
struct ProtocolInfo {
    bool newProtocol = false;
    bool sensor = false;
    std::string revision; // the four characters after "&rev_", or empty
};

// nullopt when no generation's id occurs in `hardwareId` (already lower case) at a position
// greater than 0; otherwise the flags and revision that follow from it.
std::optional<ProtocolInfo> matchHardwareId(const std::string& hardwareId, const HardwareIds& ids);

// The number the leading decimal digits of `text` give (0 when there are none).
long leadingNumber(const std::string& text);

} // namespace velloran::usbcal
