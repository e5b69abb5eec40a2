#pragma once
// The switch-state words the switch-state library sends a calibration module. The low nibble
// names the standard, bit 4 the side: what a module, or a simulation of one, connects for each.

#include <cstdint>
#include <optional>

namespace velloran::usbcal {

inline constexpr std::uint16_t kThruState = 0x0005; // the modules' stored default
inline constexpr std::uint16_t kSideB = 0x0010;

// 0 open, 1 short, 2 load on side 0 (A) or 1 (B).
constexpr std::uint16_t onePortState(int side, int standard) {
    return static_cast<std::uint16_t>((side == 1 ? kSideB : 0) | (standard + 1));
}

struct SwitchState {
    bool thru = true;
    int side = 0;     // 0 A, 1 B
    int standard = 0; // 0 open, 1 short, 2 load
};

// The state a word names; nothing for a word no state has.
constexpr std::optional<SwitchState> decodeSwitchState(std::uint16_t word) {
    if (word == kThruState)
        return SwitchState{};
    const int standard = (word & 0x0F) - 1;
    if ((word & ~std::uint16_t(0x1F)) != 0 || standard < 0 || standard > 2)
        return std::nullopt;
    return SwitchState{false, (word & kSideB) ? 1 : 0, standard};
}

} // namespace velloran::usbcal
