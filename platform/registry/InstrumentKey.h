#pragma once

#include <cstdint>
#include <string_view>

// Names of the suite's shared keys. The "Instrument" key is read and written by
// every method application and read by the instrument modules.
namespace velloran::registry {

inline constexpr std::string_view kCompanyName = "Corvane";
inline constexpr std::string_view kSuiteName = "Velloran";
// The profile root of the suite's programs: company and suite joined by a backslash.
inline constexpr std::string_view kSuiteRoot = "Corvane\\Velloran";
inline constexpr std::string_view kSuiteKey = "Software\\Corvane\\Velloran";
inline constexpr std::string_view kInstrumentKey = "Software\\Corvane\\Velloran\\Instrument";

namespace instrument {
// Texts (string values, at most 259 characters used).
inline constexpr std::string_view kInstrumentClsid = "INSTRUMENT CLSID";
inline constexpr std::string_view kInstrumentAddress = "INSTRUMENT ADDRESS";
inline constexpr std::string_view kCardClsid = "IEEE GPIB CARD CLSID";
inline constexpr std::string_view kCardAddress = "IEEE GPIB CARD ADDRESS";
// Toggles (DWORD values); missing or of another type they count as their default.
inline constexpr std::string_view kAlwaysPresetInstrument = "AlwaysPresetInstrument";
inline constexpr std::uint32_t kAlwaysPresetInstrumentDefault = 1;
inline constexpr std::string_view kSingleSweep = "SingleSweep";
inline constexpr std::uint32_t kSingleSweepDefault = 1;
} // namespace instrument

} // namespace velloran::registry
