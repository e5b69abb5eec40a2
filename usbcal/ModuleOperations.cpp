/*
 * Turns each switch, sensor, LED and heater operation into a vendor control request and decodes
 * the reply. Apart from the switch functions, the operations run through levelled, which fixes the
 * order of level test, open, request and close. Replies land in a local buffer first, so a failed
 * call leaves the caller's outputs as they were; getHeaterState differs when the request is
 * refused.
 */
#include "usbcal/ModuleOperations.h"

#include "usbcal/AnsiText.h"
#include "usbcal/Status.h"
#include "usbcal/VendorRequest.h"

#include <array>
#include <bit>
#include <cstdio>

namespace velloran::usbcal {

namespace {

// The frame of the sensor, revision, LED and heater bodies: level, open, request, close.
template <typename Request> int levelled(Device& d, int minimum, Request&& request) {
    // The level is tested before opening, so a module of too low a level is answered with
    // kLevelTooLow even if it could not be opened.
    if (d.level() < minimum)
        return kLevelTooLow;
    if (!d.open())
        return kNoModule;
    CloseAtExit closer(d);
    // The request runs before closer is destroyed, so the module is still open for it.
    return request() ? kOk : kRequestFailed;
}

std::uint16_t ledIndex(std::uint32_t led) {
    return static_cast<std::uint16_t>(led & 0xFF);
}

} // namespace

std::wstring formatBcdRevision(std::uint8_t high, std::uint8_t low) {
    char text[16];
    // Each nibble is a decimal digit, so 0x12 gives 1 * 10 + 2 = 12. Nibbles above 9 are not
    // rejected: 0xFF gives 165, and even "165.165" fits the 16 characters.
    std::snprintf(text, sizeof text, "%02d.%02d", (high >> 4) * 10 + (high & 0x0F),
                  (low >> 4) * 10 + (low & 0x0F));
    return ansiToWide(text);
}

float bigEndianFloat(const std::uint8_t* b) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not reach the sign
    // bit of an int. The bytes 41 C8 00 00 form 0x41C80000, which is 25.0.
    const std::uint32_t v = static_cast<std::uint32_t>(b[0]) << 24 |
                            static_cast<std::uint32_t>(b[1]) << 16 |
                            static_cast<std::uint32_t>(b[2]) << 8 | b[3];
    return std::bit_cast<float>(v);
}

int setSwitchState(Device& d, std::uint32_t state) {
    if (!d.isOpen())
        return kNoModule;
    bool ok;
    // From level 2 on, the state goes to the interface as two data bytes, low byte first: 0x0102
    // is sent as 02 01. Below that it travels in the request's own 16-bit field with no data. Both
    // ways drop the bits above 16.
    if (d.level() >= 2) {
        std::array<std::uint8_t, 2> data{static_cast<std::uint8_t>(state),
                                         static_cast<std::uint8_t>(state >> 8)};
        ok = d.controlRequest(kVendorToInterface, data.data(), SwitchState, 0, 0, 2);
    } else {
        ok = d.controlRequest(kVendorToDevice, nullptr, SwitchState,
                              static_cast<std::uint16_t>(state), 0, 0);
    }
    return ok ? kOk : kRequestFailed;
}

int getSwitchState(Device& d, std::uint16_t& state) {
    // Openness is tested before the level, so a closed module gives kNoModule whatever its level.
    if (!d.isOpen())
        return kNoModule;
    if (d.level() < 2)
        return kLevelTooLow;
    std::array<std::uint8_t, 2> data{};
    if (!d.controlRequest(kVendorFromInterface, data.data(), SwitchState, 0, 0, 2))
        return kRequestFailed;
    state = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    return kOk;
}

int setState(Device& d, std::uint32_t state) {
    // The result of open() is not needed here: setSwitchState tests isOpen() itself and returns
    // kNoModule when opening failed.
    d.open();
    const int r = setSwitchState(d, state);
    d.close();
    return r;
}

int getState(Device& d, std::uint16_t& state) {
    // As in setState, a failed open shows up as kNoModule from the inner call.
    d.open();
    const int r = getSwitchState(d, state);
    d.close();
    return r;
}

int getFirmwareRevision(Device& d, FirmwareRevision& out) {
    std::array<std::uint8_t, 26> b{};
    const int r = levelled(d, 2, [&] {
        return d.controlRequest(kVendorFromInterface, b.data(), FirmwareInfo, 0, 0, 26);
    });
    if (r != kOk)
        return r;
    const auto* text = reinterpret_cast<const char*>(b.data());
    // Bytes 1 and 2 hold the first revision, bytes 3 and 4 the second; the texts begin at offsets
    // 5 and 17. The limits passed to untilNul are what is left of the 26 bytes, 21 and 9.
    out.first = formatBcdRevision(b[1], b[2]);
    out.second = formatBcdRevision(b[3], b[4]);
    out.firstText = ansiToWide(untilNul(text + 5, b.size() - 5));
    out.secondText = ansiToWide(untilNul(text + 17, b.size() - 17));
    return kOk;
}

int getTemperatureAndHumidity(Device& d, float& temperature, float& humidity) {
    std::array<std::uint8_t, 8> b{};
    const int r = levelled(d, 2, [&] {
        return d.controlRequest(kVendorFromInterface, b.data(), TemperatureHumidity, 0, 0, 8);
    });
    if (r == kOk) {
        // The reply is two big-endian floats, temperature in bytes 0 to 3 and humidity in bytes 4
        // to 7.
        temperature = bigEndianFloat(b.data());
        humidity = bigEndianFloat(b.data() + 4);
    }
    return r;
}

int getMicrocircuitTemperature(Device& d, float& temperature) {
    std::array<std::uint8_t, 4> b{};
    const int r = levelled(d, 3, [&] {
        return d.controlRequest(kVendorFromInterface, b.data(), MicrocircuitTemperature, 0, 1, 4);
    });
    if (r == kOk)
        temperature = bigEndianFloat(b.data());
    return r;
}

int getMicrocircuitTempCondition(Device& d, std::uint8_t& condition) {
    std::uint8_t b = 0;
    const int r =
        levelled(d, 3, [&] { return d.controlRequest(kVendorFromInterface, &b, Heater, 1, 0, 1); });
    if (r == kOk)
        condition = b;
    return r;
}

int getHeaterState(Device& d, std::uint8_t& on) {
    std::uint8_t b = 0;
    const int r =
        levelled(d, 3, [&] { return d.controlRequest(kVendorFromInterface, &b, Heater, 0, 0, 1); });
    // The byte was sent for: 0 means on. A refused request leaves it 0.
    if (r == kOk || r == kRequestFailed)
        on = b == 0 ? 1 : 0;
    return r;
}

int setHeaterState(Device& d, std::uint32_t on) {
    // The module's byte is inverted, 0 for on and 1 for off, matching getHeaterState. The low byte
    // of the argument decides, so 0x100 counts as off.
    std::uint8_t b = (on & 0xFF) ? 0 : 1;
    return levelled(d, 3,
                    [&] { return d.controlRequest(kVendorToInterface, &b, Heater, 0, 0, 1); });
}

int getLedBrightness(Device& d, std::uint32_t led, std::uint8_t& red, std::uint8_t& green,
                     std::uint8_t& blue) {
    std::array<std::uint8_t, 3> b{};
    const int r = levelled(d, 2, [&] {
        // The 1 after Led selects the colour values; the blink functions pass 2 there. The reply
        // is one byte each for red, green and blue.
        return d.controlRequest(kVendorFromInterface, b.data(), Led, 1, ledIndex(led), 3);
    });
    if (r == kOk) {
        red = b[0];
        green = b[1];
        blue = b[2];
    }
    return r;
}

int setLedBrightness(Device& d, std::uint32_t led, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue) {
    std::array<std::uint8_t, 3> b{red, green, blue};
    return levelled(d, 2, [&] {
        return d.controlRequest(kVendorToInterface, b.data(), Led, 1, ledIndex(led), 3);
    });
}

int getLedBlinkState(Device& d, std::uint32_t led, std::uint8_t& on, std::uint16_t& period) {
    std::array<std::uint8_t, 3> b{};
    const int r = levelled(d, 2, [&] {
        return d.controlRequest(kVendorFromInterface, b.data(), Led, 2, ledIndex(led), 3);
    });
    if (r == kOk) {
        on = b[0] ? 1 : 0;
        // The period arrives low byte first: F4 01 is 0x01F4, or 500.
        period = static_cast<std::uint16_t>(b[1] | b[2] << 8);
    }
    return r;
}

int setLedBlinkState(Device& d, std::uint32_t led, std::uint32_t on, std::uint32_t period) {
    // The layout mirrors getLedBlinkState: an on flag, then the period low byte first. Period bits
    // above 16 are dropped, so 70000 is sent as 4464.
    std::array<std::uint8_t, 3> b{static_cast<std::uint8_t>((on & 0xFF) ? 1 : 0),
                                  static_cast<std::uint8_t>(period),
                                  static_cast<std::uint8_t>(period >> 8)};
    return levelled(d, 2, [&] {
        return d.controlRequest(kVendorToInterface, b.data(), Led, 2, ledIndex(led), 3);
    });
}

} // namespace velloran::usbcal
