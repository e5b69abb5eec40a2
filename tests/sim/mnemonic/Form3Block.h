#pragma once
// A FORM3 block as the analyzer sends it, decoded by the tests on their own: "#A", a 16-bit
// byte count, then big-endian doubles, real and imaginary part of each point. Empty for a block
// without that header.

#include <bit>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velloran::testing {

inline std::vector<std::complex<double>> Form3Points(const std::string& block) {
    std::vector<std::complex<double>> out;
    EXPECT_GE(block.size(), 4u);
    if (block.size() < 4 || block[0] != '#' || block[1] != 'A')
        return out;
    const std::size_t bytes = (std::size_t(static_cast<unsigned char>(block[2])) << 8) |
                              static_cast<unsigned char>(block[3]);
    EXPECT_EQ(block.size(), 4 + bytes);
    for (std::size_t i = 4; i + 16 <= block.size(); i += 16) {
        double d[2];
        for (int j = 0; j < 2; ++j) {
            std::uint64_t bits = 0;
            for (int k = 0; k < 8; ++k)
                bits = (bits << 8) | static_cast<unsigned char>(block[i + 8 * j + k]);
            d[j] = std::bit_cast<double>(bits);
        }
        out.emplace_back(d[0], d[1]);
    }
    return out;
}

} // namespace velloran::testing
