/*
 * Packs a control request into the block layout of one driver. init() clears the block, keeps the
 * caller's buffer and lets the subclass place the fields at its own offsets; the factory picks
 * that subclass by interface class. Multi-byte values are written low byte first whatever the
 * host's byte order.
 */
#include "usbcal/DriverWrapper.h"

#include <cstring>

namespace velloran::usbcal {

void DriverWrapper::init(const ControlSetup& setup, void* data) {
    // Clearing keeps bytes that no layout field covers, such as byte 1 of the 12-byte block, at
    // zero.
    block_.fill(std::byte{0});
    data_ = data;
    outLength_ = (setup.requestType & 0x80) ? setup.length : 0;
    fill(setup, data);
}

// 0x1234 is stored as 0x34 at `at` and 0x12 at `at + 1`.
void DriverWrapper::put16(std::size_t at, std::uint16_t v) {
    put8(at, static_cast<std::uint8_t>(v));
    put8(at + 1, static_cast<std::uint8_t>(v >> 8));
}
void DriverWrapper::put32(std::size_t at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v));
    put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}
void DriverWrapper::put64(std::size_t at, std::uint64_t v) {
    put32(at, static_cast<std::uint32_t>(v));
    put32(at + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint32_t DriverWrapper::pointer32(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

void BrunkDriverWrapper::fill(const ControlSetup& s, void* data) {
    put8(0, s.request);
    put16(2, s.value);
    put16(4, s.index);
    put16(6, s.length);
    put32(8, pointer32(data));
}

// The index follows the data pointer here, and the 16-bit fields are widened to 32 bits.
void ZebDriverWrapperRev1::fill(const ControlSetup& s, void* data) {
    put32(0, s.value);
    put32(4, s.length);
    put32(8, pointer32(data));
    put32(12, s.index);
    put8(16, s.request);
    put8(17, s.requestType);
    // The direction byte repeats bit 7 of the request type: 0xC0 gives 1, 0x40 gives 0.
    put8(18, (s.requestType & 0x80) ? 1 : 0);
}

void ZebDriverWrapperRev2::fill(const ControlSetup& s, void* data) {
    put8(0, s.requestType);
    put8(1, s.request);
    put16(2, s.value);
    put16(4, s.index);
    put16(6, s.length);
    put32(8, pointer32(data));
    put8(12, (s.requestType & 0x80) ? 1 : 0);
}

void ZebDriverWrapperRev2Native::fill(const ControlSetup& s, void* data) {
    put8(0, s.requestType);
    put8(1, s.request);
    put16(2, s.value);
    put16(4, s.index);
    put16(6, s.length);
    // The first eight bytes match the 16-byte layout; the wider pointer moves the direction byte
    // from 12 to 16.
    put64(8, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data)));
    put8(16, (s.requestType & 0x80) ? 1 : 0);
}

std::shared_ptr<DriverWrapper> makeDriverWrapper(int interfaceClass) {
    switch (interfaceClass) {
    case 0:
        return std::make_shared<BrunkDriverWrapper>();
    case 1:
        return std::make_shared<ZebDriverWrapperRev1>();
    case 2:
        // A pointer fits the 16-byte block only in a 32-bit process.
        if constexpr (sizeof(void*) == 4)
            return std::make_shared<ZebDriverWrapperRev2>();
        else
            return std::make_shared<ZebDriverWrapperRev2Native>();
    default:
        // Device::open() returns false when it has no wrapper.
        return nullptr;
    }
}

} // namespace velloran::usbcal
