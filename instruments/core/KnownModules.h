#pragma once

#include "instruments/core/MeasModuleInfo.h"

// The identities and CMeas-level differences of the suite's three instrument
// modules. A module's Module.cpp takes its info from here, adds its driver
// factory and keeps the result for the life of the library:
//
//   const MeasModuleInfo& TrekmodInfo() {
//       static const MeasModuleInfo info = [] {
//           auto i = velloran::instruments::TrekmodModuleInfo();
//           i.makeDriver = [] { return std::unique_ptr<CMeasDriver>(new CQ36x); };
//           return i;
//       }();
//       return info;
//   }
namespace velloran::instruments {

// Handheld analyzers over SCPI; profile under Software\Brisdel\Brisdel Technologies Lumex.
MeasModuleInfo TrekmodModuleInfo();
// The legacy analyzer with the mnemonic command set.
MeasModuleInfo DalqmodModuleInfo();
// The legacy analyzer family (Q316, Q327, Q338, R604, Q349).
MeasModuleInfo OsselmodModuleInfo();

} // namespace velloran::instruments
