// Feeds arbitrary text to the split-post resonator file's reader. A refused text says why by the
// file's name and leaves the resonator it was read into as it was; a table that is read gives
// a positive, finite filling constant wherever it covers the thickness.

#include "methods/cavity/engine/SpdrResonatorFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// K over a grid of thicknesses from 1 um to 10 cm and of e' up to the table's top.
double Fingerprint(const cavity::SpdrResonator& r) {
    double sum = 0;
    std::string why;
    for (double h = 1e-6; h <= 0.1; h *= 1.5) {
        if (!r.CoversThickness(h, why))
            continue;
        const double top = r.MaxEpsilon(h);
        if (!(top >= 1.0) || !std::isfinite(top))
            std::abort();
        for (int i = 0; i <= 8; ++i) {
            const double k = r.K(h, 1.0 + (top - 1.0) * i / 8.0);
            if (!(k > 0.0) || !std::isfinite(k))
                std::abort(); // a filling constant no resonator has
            sum += k;
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cavity::SpdrResonator resonator;
    std::string error;
    if (!resonator.Parse("VELLORAN SPDR 1\nname kept\nK 0.0001 1 30\nK 0.0001 15 2\n"
                         "K 0.002 1 29\nK 0.002 15 1.5\n",
                         "kept", error))
        std::abort();
    const double before = Fingerprint(resonator);
    if (!resonator.Parse(text, "fuzz.spdr", error)) {
        if (error.find("fuzz.spdr") == std::string::npos || resonator.Name() != "kept" ||
            Fingerprint(resonator) != before)
            std::abort(); // a refusal that names no file, or that changed the resonator
        return 0;
    }
    Fingerprint(resonator);
    return 0;
}
