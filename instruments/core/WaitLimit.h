#pragma once

#include "platform/registry/Store.h"

#include <chrono>
#include <string_view>

namespace velloran::instruments {

// The bound of each wait of an instrument driver on its analyzer (a completion poll, a reply
// with its retries), in seconds, under the suite's shared Instrument key.
inline constexpr std::string_view kInstrumentWaitLimit = "InstrumentWaitLimit";

// The stored bound; zero (the driver session's default, ten minutes) when none is stored,
// it is 0 or of another type.
std::chrono::milliseconds WaitLimitSetting(const registry::Store& store);

} // namespace velloran::instruments
