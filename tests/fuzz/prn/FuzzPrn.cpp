// The PRN reader (data files and the limit-line editor's import) on arbitrary bytes: every
// input ends in contents whose arrays agree, never in a crash or an exception.

#include "app/datafiles/PrnFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const datafiles::PrnContents prn = datafiles::ParsePrn(bytes);
    const int rows = prn.frequencies.GetSize();
    if (prn.permittivity.GetSize() != rows || prn.permeability.GetSize() != rows ||
        prn.skippedRows < 0 || (rows > 0 && !prn.hasColumnLine))
        __builtin_trap();
    return 0;
}
