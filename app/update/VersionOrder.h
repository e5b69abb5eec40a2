#pragma once

#include <string_view>

namespace velloran::update {

// Version texts ("6.1.10") compare by their dot-separated numeric components, so 6.1.10 is
// newer than 6.1.9 and 10.0.0 than 9.1.0; a missing component counts as 0 (6.1 equals
// 6.1.0). A component's leading digits are its number, and the rest of it breaks ties
// in plain character order. An empty text is older than any version with a non-zero part.
int CompareVersions(std::string_view a, std::string_view b);

inline bool IsOlderVersion(std::string_view own, std::string_view remote) {
    return CompareVersions(own, remote) < 0;
}

} // namespace velloran::update
