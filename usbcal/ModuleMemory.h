#pragma once

#include "usbcal/Device.h"

#include <cstddef>
#include <cstdint>

namespace velloran::usbcal {

// Module memory is byte-addressed with 32-bit addresses. Blocks (the cache's unit) and chunks
// (one request and its bulk transfer) depend on the protocol level.
inline constexpr std::uint32_t blockSize(int level) {
    return level >= 2 ? 4096 : 1024;
}
inline constexpr std::uint32_t chunkSize(int level) {
    return level >= 2 ? 4096 : 32768;
}
inline constexpr std::uint32_t kSectorBytes = 4096;

// True when `length` bytes from `address` end at or below address 0xFFFFFFFF.
inline constexpr bool rangeFits(std::uint32_t address, std::uint64_t length) {
    return length == 0 || address + (length - 1) <= 0xFFFFFFFFull;
}

// On an open module: 0, 8 (address refused) or 2 (a chunk failed or delivered nothing).
int readMemory(Device& d, std::byte* buffer, std::uint32_t length, std::uint32_t address);
// On an open module: 0, 8 (address refused) or 128 (a chunk failed or took nothing). On
// level 2 and 3 the last chunk is filled up to 4096 bytes with 0xFF.
int writeMemory(Device& d, const std::byte* data, std::uint32_t length, std::uint32_t address);

// The bodies of the memory exports, run under the process lock on a looked-up module.
// Reads serve blocks from the module's cache and fetch only what it lacks.
int readModuleData(Device& d, std::byte* buffer, std::uint32_t length, std::uint32_t offset);
int writeModuleData(Device& d, const std::byte* data, std::uint32_t length, std::uint32_t address);
int eraseSector(Device& d, std::uint32_t sector);

// 1 when any of the first `length` bytes differs from 0xFF, else 0.
int isDataInThisBlock(const std::byte* data, std::uint32_t length);

} // namespace velloran::usbcal
