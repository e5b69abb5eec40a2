#pragma once

#include <array>
#include <optional>
#include <string>

namespace velloran::usbcal {

// The USB hardware ids of the three module generations, lower case, each
// "vid_XXXX&pid_XXXX". Configuration: the environment variable VEXLINK_HARDWARE_IDS may give
// three comma-separated ids in generation order; otherwise the test values below hold.
struct HardwareIds {
    std::array<std::string, 3> generations;

    static HardwareIds testValues();
    // VEXLINK_HARDWARE_IDS when it holds three well-formed ids, else the test values.
    static HardwareIds fromEnvironment();
    // nullopt unless `text` is three comma-separated ids of the form above (any case).
    static std::optional<HardwareIds> parse(const std::string& text);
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
