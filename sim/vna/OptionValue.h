#pragma once

#include <string>

namespace velloran::sim {

// The whole text as one finite number, or an error naming the option.
double OptionNumber(const std::string& option, const std::string& text);

} // namespace velloran::sim
