#pragma once
// The analyzer an operator chooses: the instrument modules on offer (every class registered in
// the settings store, or in the installation's machine-wide class store, as implementing the
// "Network analyzer" category, with the description of its class key) and the choice of one
// with its address.

#include "platform/registry/Store.h"

#include <functional>
#include <optional>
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

// The choice of an analyzer: the address and the CLSID texts of the interface card and of the
// instrument module.
struct InstrumentChoice {
    std::string address;
    std::string cardClsid;
    std::string instrumentClsid;
};
// Asks for an analyzer, the given address preselected; nothing when the operator chose none.
using InstrumentChooser = std::function<std::optional<InstrumentChoice>(const std::string&)>;
