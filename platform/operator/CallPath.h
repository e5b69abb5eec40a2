#pragma once
// A path handed in by a call from another process. The applications take at most 1999
// characters of a path; a longer one is refused whole, since its first 1999 characters name
// another file (a folder one level up, a file that exists).

#include <string>

namespace velloran::op {

inline constexpr std::size_t kLongestCallPath = 1999;

// True when path fits; otherwise false with "The path is longer than 1999 characters." noted
// for the running call's answer.
bool CallPathFits(const std::string& path);

} // namespace velloran::op
