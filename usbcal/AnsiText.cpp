/*
 * Converts between Windows-1252 bytes and wide characters, and cuts fixed-size fields at their
 * NUL. Widening decodes an intermediate UTF-8 string, while narrowing looks up one character at a
 * time.
 */
#include "usbcal/AnsiText.h"

#include "platform/text/Cp1252.h"

#include <cstring>

namespace velloran::usbcal {

std::wstring ansiToWide(std::string_view bytes) {
    // Windows-1252 to UTF-8, then UTF-8 (well-formed by construction) to code points.
    const std::string utf8 = text::Cp1252ToUtf8(bytes);
    std::wstring out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t n = 1;
        // The lead byte gives the sequence length and the top bits. Byte 0x80 (the euro sign)
        // becomes E2 82 AC: 0x02, then 0x82, then 0x20AC.
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(static_cast<wchar_t>(cp));
        i += n;
    }
    return out;
}

std::string wideToAnsi(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text) {
        const int b = text::Cp1252ByteFor(static_cast<char32_t>(c));
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string_view untilNul(const char* field, std::size_t size) {
    const void* nul = std::memchr(field, 0, size);
    // The view points into `field` and must not outlive it.
    return {field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size};
}

} // namespace velloran::usbcal
