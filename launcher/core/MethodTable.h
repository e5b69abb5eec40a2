#pragma once

#include <string>

namespace velloran::launcher {

// The suite's four measurement methods. A method's name is also the title of its
// application, the text the applications put into TamrixOptionRunning.
struct Method {
    const char* name;
    const char* program; // file name beside the launcher
    const char* description;
};

inline constexpr int kMethodCount = 4;
inline constexpr int kNoMethod = 4;
inline constexpr const char* kNotSupported = "Not Supported";

// Index 0-3; nullptr outside.
const Method* MethodAt(int index);

} // namespace velloran::launcher
