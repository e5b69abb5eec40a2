// The Touchstone 2.0 reader on arbitrary bytes. Every input must end in a filled set or a
// TSParserException, and every parameter of a filled set has one value per frequency.

#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParserException.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TS2Parser parser;
    CSnPData set;
    try {
        parser.ReadText(text, set);
    } catch (const TSParserException&) {
        return 0;
    }
    if (set.GetSize() == 0)
        __builtin_trap();
    for (const auto& [name, p] : set.GetParameters())
        if (p->values.GetSize() != set.GetSize())
            __builtin_trap();
    return 0;
}
