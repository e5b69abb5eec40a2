#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::driver {

// The parts of a configuration descriptor the driver's start uses.
struct ConfigurationLayout {
    std::size_t interfaceOffset = 0;          // the first interface with alternate setting 0
    std::vector<std::size_t> endpointOffsets; // its endpoints, in order
};

// Walks a configuration descriptor of `length` bytes (the lesser of its total length and the
// bytes received). False when a descriptor is shorter than 2 bytes or runs past the end, when
// no interface with alternate setting 0 is found, or when that interface declares more
// endpoints than follow it before the next interface.
bool walkConfiguration(const std::uint8_t* descriptor, std::size_t length,
                       ConfigurationLayout& layout);

} // namespace velloran::driver
