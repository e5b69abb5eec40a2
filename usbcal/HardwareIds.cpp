/*
 * Decides which USB ids count as calibration modules and what a hardware id string says about
 * protocol and sensor. Text from the environment or the build goes through parse, which lowers the
 * case and checks the form, so that later comparisons can be exact. A position in the array stands
 * for a generation, and matchHardwareId depends on that order.
 */
#include "usbcal/HardwareIds.h"

#include "usbcal/CalibrationModuleIds.h" // made by the build

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace velloran::usbcal {

namespace {

// Expects lower case, so parse converts first. The length test comes before the rest: 4 + 4 + 5 +
// 4 = 17 keeps both four-digit ranges, from 4 and from 13, inside the string.
bool wellFormed(const std::string& id) {
    // vid_XXXX&pid_XXXX
    if (id.size() != 17 || id.compare(0, 4, "vid_") != 0 || id.compare(8, 5, "&pid_") != 0)
        return false;
    const auto hex = [&](std::size_t from) {
        return std::all_of(id.begin() + static_cast<long>(from),
                           id.begin() + static_cast<long>(from + 4),
                           [](unsigned char c) { return std::isxdigit(c) != 0; });
    };
    return hex(4) && hex(13);
}

// A match at position 0 does not count: in "usb\vid_1e1a&pid_0c01" the id is found at 4 and
// passes.
bool containsAfterStart(const std::string& text, const std::string& part) {
    const auto at = text.find(part);
    return at != std::string::npos && at > 0;
}

} // namespace

HardwareIds HardwareIds::testValues() {
    return {{"vid_1e1a&pid_0c01", "vid_1e1a&pid_0c02", "vid_1e1a&pid_0c03"}};
}

std::optional<HardwareIds> HardwareIds::parse(const std::string& text) {
    HardwareIds ids;
    std::stringstream in(text);
    std::string part;
    std::size_t n = 0;
    while (std::getline(in, part, ',')) {
        std::transform(part.begin(), part.end(), part.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Testing n first turns a fourth item into a failure instead of a write past the array.
        // Blanks are not trimmed, so an item with a space after the comma fails on length.
        if (n == 3 || !wellFormed(part))
            return std::nullopt;
        ids.generations[n++] = part;
    }
    if (n != 3)
        return std::nullopt;
    return ids;
}

HardwareIds HardwareIds::builtIn() {
    // The build checked the list's form.
    return parse(kBuiltInHardwareIds).value_or(testValues());
}

HardwareIds HardwareIds::fromEnvironment() {
    if (const char* text = std::getenv("VEXLINK_HARDWARE_IDS"))
        if (auto ids = parse(text))
            return *ids;
    return builtIn();
}

bool HardwareIds::names(std::uint16_t vendor, std::uint16_t product) const {
    char id[32];
    // Zero-padded lower-case digits give the stored form: 0x1e1a and 0x0c01 become
    // "vid_1e1a&pid_0c01".
    std::snprintf(id, sizeof id, "vid_%04x&pid_%04x", vendor, product);
    return std::find(generations.begin(), generations.end(), id) != generations.end();
}

long leadingNumber(const std::string& text) {
    long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        // Keeps n at 999999999 or less, which fits a 32-bit long; further digits are passed over
        // without changing it.
        if (n < 100000000)
            n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<ProtocolInfo> matchHardwareId(const std::string& hardwareId, const HardwareIds& ids) {
    if (std::none_of(ids.generations.begin(), ids.generations.end(),
                     [&](const std::string& g) { return containsAfterStart(hardwareId, g); }))
        return std::nullopt;
    ProtocolInfo info;
    const std::string revTag = "&rev_";
    const auto rev = hardwareId.find(revTag);
    // A first-generation module, or one whose id names no revision, stays at level 1.
    if (hardwareId.find(ids.generations[0]) != std::string::npos || rev == std::string::npos ||
        rev == 0)
        return info;
    info.revision = hardwareId.substr(rev + revTag.size(), 4);
    const bool second = hardwareId.find(ids.generations[1]) != std::string::npos;
    const bool third = hardwareId.find(ids.generations[2]) != std::string::npos;
    // Second-generation revision "0102" alone keeps the old protocol here; its other revisions and
    // the third generation use the new one.
    info.newProtocol = !(second && info.revision == "0102");
    // Read as decimal up to the first non-digit: "0051" gives 51 and has the sensor, "0050" does
    // not.
    info.sensor = third && leadingNumber(info.revision) > 50;
    return info;
}

} // namespace velloran::usbcal
