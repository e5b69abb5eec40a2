#pragma once
// The arch sheet's band table: 16 fixed entries of 128 bytes, two coax sizes and twelve
// rectangular waveguide bands with their operating range and nominal dimensions; entries 14 and
// 15 are empty. Frequencies in Hz, dimensions in metres. Built once, on first use.

#include <array>

namespace velloran::arch {

struct BandEntry {
    double lowerFrequency;  // Hz
    double upperFrequency;  // Hz
    double coaxInner;       // m, inner conductor diameter
    double coaxOuter;       // m, outer conductor diameter
    double waveguideHeight; // m, narrow side
    double waveguideWidth;  // m, broad side
    char text[80];          // the list's line, zero-terminated
};
static_assert(sizeof(BandEntry) == 128);

inline constexpr int kBandEntryCount = 16;

const std::array<BandEntry, kBandEntryCount>& BandTable();
// An index below 0 reads entry 0, above 15 entry 15.
const BandEntry& GetBandEntry(int index);

} // namespace velloran::arch
