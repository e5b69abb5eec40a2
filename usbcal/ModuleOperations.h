#pragma once

#include "usbcal/Device.h"

#include <cstdint>
#include <string>

namespace velloran::usbcal {

// Switch state, revision block, sensors, LEDs and heater. The module-level switch operations
// need an open module; the others are the bodies of the exports, run under the process lock
// on a looked-up module: each tests the level, opens, sends one request and closes.

int setSwitchState(Device& d, std::uint32_t state);  // 0, 1 or 8
int getSwitchState(Device& d, std::uint16_t& state); // 0, 1, 8 or 512

int setState(Device& d, std::uint32_t state);
int getState(Device& d, std::uint16_t& state);

struct FirmwareRevision {
    std::wstring first, second, firstText, secondText;
};
int getFirmwareRevision(Device& d, FirmwareRevision& out);
int getTemperatureAndHumidity(Device& d, float& temperature, float& humidity);
int getMicrocircuitTemperature(Device& d, float& temperature);
int getMicrocircuitTempCondition(Device& d, std::uint8_t& condition);
int getHeaterState(Device& d, std::uint8_t& on);
int setHeaterState(Device& d, std::uint32_t on);
int getLedBrightness(Device& d, std::uint32_t led, std::uint8_t& red, std::uint8_t& green,
                     std::uint8_t& blue);
int setLedBrightness(Device& d, std::uint32_t led, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue);
int getLedBlinkState(Device& d, std::uint32_t led, std::uint8_t& on, std::uint16_t& period);
int setLedBlinkState(Device& d, std::uint32_t led, std::uint32_t on, std::uint32_t period);

// "%02d" of each BCD byte's value, joined by "." (0x12 0x34 give "12.34").
std::wstring formatBcdRevision(std::uint8_t high, std::uint8_t low);
// An IEEE single-precision value from four bytes in big-endian order.
float bigEndianFloat(const std::uint8_t* bytes);

} // namespace velloran::usbcal
