/*
 * Converts a font description to and from a 60-byte record: five little-endian 32-bit numbers from
 * byte 0, eight single bytes from 20 and the face name from 28. FromBytes and ToBytes must agree
 * on these offsets. The name is code page 1252 in the record and UTF-8 in memory.
 */
#include "chart/results/LogFont.h"

#include "platform/text/Cp1252.h"

#include <cstddef>

namespace {
constexpr std::size_t kFaceOffset = 28;
constexpr std::size_t kFaceLength = 32; // with its terminating zero

std::int32_t ReadInt(const std::array<std::uint8_t, 60>& b, std::size_t at) {
    // The bytes are widened to unsigned first, so the top one can be shifted into the sign bit. F4
    // FF FF FF reads as -12.
    const std::uint32_t v =
        static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
        static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

void WriteInt(std::array<std::uint8_t, 60>& b, std::size_t at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t k = 0; k < 4; ++k)
        b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}
} // namespace

SlotLogFont SlotLogFont::FromBytes(const std::array<std::uint8_t, 60>& b) {
    SlotLogFont f;
    f.height = ReadInt(b, 0);
    f.width = ReadInt(b, 4);
    f.escapement = ReadInt(b, 8);
    f.orientation = ReadInt(b, 12);
    f.weight = ReadInt(b, 16);
    f.italic = b[20] != 0;
    f.underline = b[21] != 0;
    f.strikeOut = b[22] != 0;
    f.charSet = b[23];
    f.outPrecision = b[24];
    f.clipPrecision = b[25];
    f.quality = b[26];
    f.pitchAndFamily = b[27];
    std::string face;
    // Stops at the field's end too, so a name without a terminating zero is not read beyond the
    // record.
    for (std::size_t k = kFaceOffset; k < kFaceOffset + kFaceLength && b[k] != 0; ++k)
        face.push_back(static_cast<char>(b[k]));
    f.faceName = velloran::text::Cp1252ToUtf8(face);
    return f;
}

std::array<std::uint8_t, 60> SlotLogFont::ToBytes() const {
    std::array<std::uint8_t, 60> b{};
    WriteInt(b, 0, height);
    WriteInt(b, 4, width);
    WriteInt(b, 8, escapement);
    WriteInt(b, 12, orientation);
    WriteInt(b, 16, weight);
    b[20] = italic ? 1 : 0;
    b[21] = underline ? 1 : 0;
    b[22] = strikeOut ? 1 : 0;
    b[23] = charSet;
    b[24] = outPrecision;
    b[25] = clipPrecision;
    b[26] = quality;
    b[27] = pitchAndFamily;
    const std::string face = velloran::text::Utf8ToCp1252(faceName);
    // Copies at most 31 bytes; the array starts zeroed, so a longer name is cut and still ends in
    // a zero.
    for (std::size_t k = 0; k < face.size() && k < kFaceLength - 1; ++k)
        b[kFaceOffset + k] = static_cast<std::uint8_t>(face[k]);
    return b;
}
