#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velloran::sim {

// The whole text as one finite number, or an error naming the option.
double OptionNumber(const std::string& option, const std::string& text);

} // namespace velloran::sim

namespace velloran::sim {

// Numbers separated by commas, `count` of them, or an error naming the option.
std::vector<double> OptionNumbers(const std::string& option, const std::string& text,
                                  std::size_t count);

} // namespace velloran::sim
