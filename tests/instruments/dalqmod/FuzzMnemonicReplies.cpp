// Error numbers and key codes read from any reply of a legacy analyzer: never out of bounds,
// and a number read is one the reply spells.
#include "instruments/mnemonic/MnemonicNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size); // a zero ends it
    const auto n = MnemonicLeadingInteger(reply.c_str());
    if (n && *n != 0 && reply.find_first_of("123456789abcdefABCDEF") == std::string::npos)
        std::abort(); // a non-zero number from a reply without a non-zero digit
    return 0;
}
