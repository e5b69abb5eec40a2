/*
 * Fills and drains one handle's packet ring: put writes at writeIndex, take reads at readIndex,
 * and both wrap at ringLength. Equal indices mean an empty ring unless full is set.
 */
#include "driver/EventQueue.h"

#include <algorithm>
#include <cstring>

namespace velloran::driver {

void EventQueue::put(const std::byte* packet, std::size_t n) {
    n = std::min<std::size_t>(n, packetSize);
    if (full)
        readIndex = static_cast<std::uint8_t>((readIndex + 1) % ringLength);
    std::memcpy(slots + std::size_t{writeIndex} * packetSize, packet, n);
    lengths[writeIndex] = static_cast<std::uint16_t>(n);
    const auto after = static_cast<std::uint8_t>((writeIndex + 1) % ringLength);
    if (after == readIndex)
        full = true;
    writeIndex = after;
}

bool EventQueue::take(std::byte* to, std::size_t& n) {
    if (readIndex == writeIndex && !full)
        return false;
    n = lengths[readIndex];
    std::memcpy(to, slots + std::size_t{readIndex} * packetSize, n);
    readIndex = static_cast<std::uint8_t>((readIndex + 1) % ringLength);
    full = false;
    // put leaves hasData alone, so its caller sets it; take clears it with the last packet.
    if (readIndex == writeIndex)
        hasData = false;
    return true;
}

} // namespace velloran::driver
