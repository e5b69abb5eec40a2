// The limit-line XML reader on arbitrary bytes: lines or an error, never both, never a
// crash; deep nesting is refused before the recursive parser sees it.

#include "app/datafiles/LimitLineFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const datafiles::LimitLineRead read = datafiles::ParseLimitLineXml(xml);
    if (!read.error.empty() && !read.lines.empty())
        __builtin_trap();
    return 0;
}
