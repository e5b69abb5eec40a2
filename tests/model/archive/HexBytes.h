/*
 * Builds byte vectors for tests from readable hex text and joins them.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// "FF 0A 00" -> {0xFF, 0x0A, 0x00}
inline std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string token;
    // Tokens split at whitespace, so an empty text gives an empty vector; std::stoul throws on a
    // token that is not a number.
    while (in >> token)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

inline std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a,
                                        const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
