#pragma once
// The instrument key of a test's registry, as the Instrument dialog leaves it: the analyzer's
// module and address, and a card without an address.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"

#include <string>

namespace doctest {

inline constexpr const char* kNoCardClsid = "{00000000-0000-0000-0000-000000000000}";

inline void StoreInstrument(velloran::registry::Store& store, const std::string& clsid,
                            const std::string& address,
                            const std::string& cardClsid = kNoCardClsid) {
    namespace reg = velloran::registry;
    const std::string key(reg::kInstrumentKey);
    store.createKey(key);
    store.setString(key, reg::instrument::kInstrumentClsid, clsid);
    store.setString(key, reg::instrument::kInstrumentAddress, address);
    store.setString(key, reg::instrument::kCardClsid, cardClsid);
    store.setString(key, reg::instrument::kCardAddress, "");
}

} // namespace doctest
