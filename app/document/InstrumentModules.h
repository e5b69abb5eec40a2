#pragma once
// The instrument modules the chooser offers: every class registered in the settings store as
// implementing the "Network analyzer" category, with the description of its class key.

#include "platform/registry/Store.h"

#include <string>
#include <vector>

struct InstrumentModule {
    std::string clsid;       // braced upper-case CLSID text
    std::string description; // the class key's default value; the CLSID text when empty
};

// In the order of their CLSID texts; empty when the store holds none.
std::vector<InstrumentModule> ListInstrumentModules(const velloran::registry::Store& store);

// The card identifier given to a module whose address is a VISA resource text: the address
// names the interface itself, so no card of its own is needed.
inline constexpr const char* kVisaCardClsid = "{00000000-0000-0000-0000-000000000000}";
