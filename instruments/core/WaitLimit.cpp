#include "instruments/core/WaitLimit.h"

#include "platform/registry/InstrumentKey.h"

namespace velloran::instruments {

std::chrono::milliseconds WaitLimitSetting(const registry::Store& store) {
    const std::uint32_t seconds =
        registry::dwordOr(store, registry::kInstrumentKey, kInstrumentWaitLimit, 0);
    return std::chrono::seconds(seconds);
}

} // namespace velloran::instruments
