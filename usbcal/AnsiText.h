#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velloran::usbcal {

// ANSI (Windows-1252) bytes as wide text, and back (characters without a byte become '?').
std::wstring ansiToWide(std::string_view bytes);
std::string wideToAnsi(std::wstring_view text);
// The bytes of `field` up to its first NUL (or all of it).
std::string_view untilNul(const char* field, std::size_t size);

} // namespace velloran::usbcal
