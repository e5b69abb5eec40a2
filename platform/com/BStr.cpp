#include "platform/com/BStr.h"

#include "platform/text/Cp1252.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velloran::com {
namespace {

// The byte length sits in front of the characters; a terminating zero follows them.
std::uint32_t* header(BSTR text) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

std::uint32_t lengthOf(const char16_t* text) {
    std::uint32_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

} // namespace

BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
    // The byte count must fit the 32-bit prefix.
    if (length > (UINT32_MAX - sizeof(char16_t)) / sizeof(char16_t))
        return nullptr;
    const std::size_t bytes = sizeof(std::uint32_t) + (std::size_t(length) + 1) * sizeof(char16_t);
    void* block = std::malloc(bytes);
    if (!block)
        return nullptr;
    auto* size = static_cast<std::uint32_t*>(block);
    *size = length * static_cast<std::uint32_t>(sizeof(char16_t));
    auto* chars = reinterpret_cast<char16_t*>(size + 1);
    if (text)
        std::memcpy(chars, text, length * sizeof(char16_t));
    else
        std::memset(chars, 0, length * sizeof(char16_t));
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const char16_t* text) {
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, lengthOf(text));
}

bool SysReAllocStringLen(BSTR* target, const char16_t* text, std::uint32_t length) {
    if (!target)
        return false;
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy)
        return false;
    SysFreeString(*target);
    *target = copy;
    return true;
}

bool SysReAllocString(BSTR* target, const char16_t* text) {
    return SysReAllocStringLen(target, text, lengthOf(text));
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(header(text));
}

std::uint32_t SysStringLen(BSTR text) {
    return text ? *header(text) / static_cast<std::uint32_t>(sizeof(char16_t)) : 0;
}

BSTR bstrFromAnsi(std::string_view ansi) {
    const std::string utf8 = text::Cp1252ToUtf8(ansi);
    std::u16string wide;
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if (b < 0xE0) {
            c = b & 0x1F;
            extra = 1;
        } else if (b < 0xF0) {
            c = b & 0x0F;
            extra = 2;
        } else {
            c = b & 0x07;
            extra = 3;
        }
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        wide += static_cast<char16_t>(c); // every code-page character lies in the BMP
    }
    return SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
}

std::string ansiFromBstr(BSTR text) {
    std::string utf8;
    const std::uint32_t n = SysStringLen(text);
    for (std::uint32_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        text::AppendUtf8(utf8, c);
    }
    return text::Utf8ToCp1252(utf8, '?');
}

} // namespace velloran::com
