#pragma once
// A document host whose operator picks the analyzer the test's chooser returns; without one,
// nothing is chosen, as in the host it derives from.

#include "instruments/core/InstrumentChoice.h"

#include <optional>
#include <string>

namespace frametest {

template <class Host> class ChoosingHost : public Host {
public:
    using Host::Host;

    // Asked with the preselected address.
    InstrumentChooser chooser;

    std::optional<InstrumentChoice> ChooseInstrument(const velloran::registry::Store& store,
                                                     const std::string& clsid,
                                                     const std::string& address) override {
        return chooser ? chooser(address) : Host::ChooseInstrument(store, clsid, address);
    }
};

} // namespace frametest
