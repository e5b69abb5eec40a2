#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran::registry {

// The three kinds of value the suite keeps: text, 32-bit number and raw bytes.
enum class ValueType { String, Dword, Binary };

struct Value {
    ValueType type = ValueType::String;
    std::string text;                // String: 8-bit text, no terminating zero
    std::uint32_t dword = 0;         // Dword
    std::vector<std::uint8_t> bytes; // Binary

    static Value ofString(std::string text);
    static Value ofDword(std::uint32_t number);
    static Value ofBinary(std::vector<std::uint8_t> bytes);

    bool operator==(const Value& other) const;
};

} // namespace velloran::registry
