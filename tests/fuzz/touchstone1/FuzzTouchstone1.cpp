// The Touchstone 1.x reader on arbitrary bytes: the first byte picks 1 to 4 ports, the rest
// is the file. Every input must end in a filled set or a TSParserException.

#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int ports = data[0] % 4 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TSParser parser(ports);
    CSnPData set;
    try {
        parser.ReadText(text, set);
    } catch (const TSParserException&) {
        return 0;
    }
    // A successful read holds the whole matrix, one value per frequency.
    for (int a = 1; a <= ports; ++a)
        for (int b = 1; b <= ports; ++b) {
            const CSParameter* p = set.Lookup(CSParameter::MakeName(a, b, ""));
            if (!p || p->values.GetSize() != set.GetSize() || set.GetSize() == 0)
                __builtin_trap();
        }
    return 0;
}
