#pragma once

#include "platform/kernel/Irp.h"

#include <cstddef>
#include <cstdint>

namespace velloran::driver {

// One open handle's ring of interrupt-IN packets. When full, a new packet drops the oldest.
// Each slot keeps the length its packet had, so a taken packet is handed out with its true
// length and no bytes of an earlier one. Guarded by the device's open-list lock.
struct EventQueue {
    EventQueue* prev = nullptr;
    EventQueue* next = nullptr;
    kernel::Irp* waiting = nullptr;
    kernel::FileObject* owner = nullptr;
    bool hasData = false;
    std::uint8_t readIndex = 0, writeIndex = 0;
    bool full = false;
    std::uint8_t ringLength = 0;
    std::uint16_t packetSize = 0;
    std::byte* slots = nullptr;       // ringLength x packetSize
    std::uint16_t* lengths = nullptr; // ringLength

    void put(const std::byte* packet, std::size_t n);
    // Copies the oldest packet to `to` (room for packetSize); false when there is none.
    bool take(std::byte* to, std::size_t& n);
};

} // namespace velloran::driver
