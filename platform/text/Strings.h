#pragma once
// Small text helpers shared by the file readers: ASCII case, trimming, splitting.

#include <string>
#include <string_view>
#include <vector>

namespace velloran::text {

// Space, tab, line feed, carriage return, vertical tab and form feed.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s);
std::string ToUpperAscii(std::string_view s);

// Cuts at every white-space run; no empty pieces.
std::vector<std::string_view> SplitWhiteSpace(std::string_view s);

} // namespace velloran::text
