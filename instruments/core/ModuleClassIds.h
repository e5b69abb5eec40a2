#pragma once

#include <string_view>

// The class identifiers of the instrument modules, in the registry's braced text form. The
// suite's own modules are registered under them; the document keeps the selected one as its
// "INSTRUMENT CLSID" text, and ModuleIdentity recognises modules (also those of other
// makers) by them. Named here once: a stored text and a switched feature both depend on them.
namespace velloran::instruments {

// The suite's modules.
inline constexpr std::string_view kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
inline constexpr std::string_view kDalqmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}";
inline constexpr std::string_view kOsselmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}";

// Modules outside the suite whose analyzers the programs treat differently.
inline constexpr std::string_view kNamedCalSets5FClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}";
inline constexpr std::string_view kNamedCalSets6AClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}";
inline constexpr std::string_view kModule6EClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}";
inline constexpr std::string_view kModule6FClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}";

} // namespace velloran::instruments
