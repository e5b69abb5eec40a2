#pragma once
// The 60-byte logical font record a result slot stores: five little-endian 32-bit fields
// (height in pixels, negative for the character height; width; escapement; orientation;
// weight), eight bytes (italic, underline, strike-out, character set, output precision, clip
// precision, quality, pitch and family) and a zero-terminated face name of at most 31
// characters in Windows-1252.

#include <array>
#include <cstdint>
#include <string>

struct SlotLogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName; // UTF-8; characters outside Windows-1252 are stored as '?'

    static SlotLogFont FromBytes(const std::array<std::uint8_t, 60>& bytes);
    std::array<std::uint8_t, 60> ToBytes() const;
};
