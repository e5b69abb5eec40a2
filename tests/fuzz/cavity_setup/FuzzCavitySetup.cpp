// Feeds arbitrary text to the cavity setup-file reader. A refused text says why and leaves the
// settings and results it was given as they were; one that is read holds a sweep that can be
// swept, and writes, reads and writes again to the same text.

#include "methods/cavity/engine/CavitySetup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cavity::CavitySettings settings;
    settings.start = 1.5e9; // values no default has
    settings.points = 77;
    cavity::CavityResults results;
    results.measured = true;
    results.fs = 1.6e9;
    results.q = 5;
    const std::string before = cavity::FormatSetup(settings, results);
    std::string error;
    if (!cavity::ParseSetup(text, settings, results, error, "fuzz.cav")) {
        if (error.find("fuzz.cav") == std::string::npos ||
            cavity::FormatSetup(settings, results) != before)
            std::abort(); // a refusal that names no file, or that changed what it was given
        return 0;
    }
    if (!cavity::CheckSettings(settings).empty())
        std::abort(); // a sweep that cannot be swept was taken
    const std::string saved = cavity::FormatSetup(settings, results);
    cavity::CavitySettings again;
    cavity::CavityResults againResults;
    if (!cavity::ParseSetup(saved, again, againResults, error) ||
        cavity::FormatSetup(again, againResults) != saved)
        std::abort(); // what was read does not read back
    return 0;
}
