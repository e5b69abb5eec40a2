#pragma once

#include <cstdarg>
#include <string>

namespace velloran::visa {

// printf and scanf in the "C" locale, whatever locale the process or thread has set
// (a GUI toolkit may switch LC_NUMERIC to one with a decimal comma).
std::string formatC(const char* format, std::va_list args);
int scanC(const char* text, const char* format, std::va_list args);

} // namespace velloran::visa
