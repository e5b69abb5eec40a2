#pragma once

#include "driver/Kusbtmc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace velloran::usbcal {

// kusbtmc's send-request block as this process fills it: the data pointer at offset 8, whole
// in the native block and 32 bits wide in the 16-byte one (which only a 32-bit process fills
// with a pointer of its own).
inline constexpr std::size_t kSendRequestPointerAt = 8;

// The width of the block's data pointer when it is one of this process's, else 0.
inline std::size_t sendRequestPointerBytes(std::uint32_t code, std::span<const std::byte> block) {
    if (code != driver::USBTMC_SEND_REQUEST)
        return 0;
    if (block.size() == driver::kSendRequestBytes)
        return 8;
    if (block.size() == driver::kSendRequestBytes32 && sizeof(void*) == 4)
        return 4;
    return 0;
}

inline std::uintptr_t sendRequestPointer(std::span<const std::byte> block, std::size_t width) {
    std::uint64_t p = 0;
    std::memcpy(&p, block.data() + kSendRequestPointerAt, width); // little-endian, as filled
    return static_cast<std::uintptr_t>(p);
}

// The bytes a host-to-device send request's block points at; empty for any other request.
inline std::span<const std::byte> sentData(std::uint32_t code, std::span<const std::byte> block) {
    const std::size_t width = sendRequestPointerBytes(code, block);
    if (!width)
        return {};
    const auto* b = reinterpret_cast<const std::uint8_t*>(block.data());
    const std::size_t length = b[6] | (b[7] << 8);
    const std::uintptr_t pointer = sendRequestPointer(block, width);
    if ((b[0] & 0x80) || length == 0 || pointer == 0)
        return {};
    return {reinterpret_cast<const std::byte*>(pointer), length};
}

// Points the block of a send request at `data` instead (null: at nothing). False, and the
// block unchanged, when it is no block with a pointer of this process's.
inline bool pointSendRequestAt(std::uint32_t code, std::span<std::byte> block, const void* data) {
    const std::size_t width = sendRequestPointerBytes(code, block);
    if (!width)
        return false;
    const auto p = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
    std::memcpy(block.data() + kSendRequestPointerAt, &p, width);
    return true;
}

} // namespace velloran::usbcal
