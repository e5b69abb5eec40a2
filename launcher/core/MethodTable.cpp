/*
 * Holds the fixed method table and gives bounds-checked access to it.
 */
#include "launcher/core/MethodTable.h"

namespace velloran::launcher {

namespace {
// The position in this table is the method's index and its order in the launcher's list. Names are
// compared literally with the remembered choice and the caller's variable, so changing one breaks
// the match with values already stored.
constexpr Method kMethods[kMethodCount] = {
    {"Transmission Vudo And Free Space Method", "vudo",
     "Description: \r\nThe transmission line method is a broadband technique for machine-able "
     "solids. It puts the MUT inside a portion of an enclosed transmission line."},
    {"Dera Reflectivity Method", "dera",
     "Description: \r\nFirst developed by the U.S. Naval Research Lab, the NRL arch measurement "
     "method is a useful technique to test angular dependent absorptive characteristics of a "
     "material."},
    {"Resonant Cavity Method", "cavity",
     "Description:\r\nResonant cavities are high Q structures that resonate at certain "
     "frequencies. A sample of the material affects the center frequency and Q factor of the "
     "cavity. The permittivity can be calculated from these parameters."},
    {"Coaxial Vovur Method", "vovur",
     "Description: \r\nThe coaxial probe method is best for liquids and semi-solid (powder) "
     "materials. The method is simple, convenient, nondestructive."},
};
} // namespace

const Method* MethodAt(int index) {
    // kNoMethod is 4, the same as kMethodCount, so a failed name search arrives here as an index
    // outside the table and gives nullptr.
    return index >= 0 && index < kMethodCount ? &kMethods[index] : nullptr;
}

} // namespace velloran::launcher
