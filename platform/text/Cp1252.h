#pragma once
// Windows-1252, the single-byte code page of the suite's text and archive files, and
// UTF-8, the encoding of texts inside the program.

#include <string>
#include <string_view>

namespace velloran::text {

// Every byte maps to one character: 0x80-0x9F to the typographic characters of the code
// page; its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) to the C1 controls of the
// same value, as the platform's own conversion does, so that no byte is lost.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters without a byte in the code page become `replacement`; malformed UTF-8
// sequences become one `replacement` per bad byte.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

// The code-page byte of one character, or -1 when the code page has none.
int Cp1252ByteFor(char32_t c);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t c);

} // namespace velloran::text
