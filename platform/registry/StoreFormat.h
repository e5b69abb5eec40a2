#pragma once

#include "platform/registry/Hive.h"
#include "platform/registry/Status.h"

#include <string>
#include <string_view>

// The text form of the store file, one line per key or value:
//
//   VelloranStore 1
//   [Software\Corvane\Velloran\Instrument]
//   "INSTRUMENT CLSID"=sz:"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}"
//   "AlwaysPresetInstrument"=dword:00000001
//   "Window"=hex:2c0000000000
//
// Key paths stand between brackets with '%', '[', ']', '"' and control bytes
// written as %XX. Value names and texts stand between double quotes with '\\',
// '"' and control bytes written as \\, \" and \xHH; other bytes pass unchanged.
// A DWORD is eight hexadecimal digits, binary data two digits per byte. The
// empty name "" is a key's default value. Every key has its own line, so empty
// keys survive a round trip.
namespace velloran::registry {

// Returns Ok and fills `out`, or Corrupt with `error` naming the line and the fault.
Status parseStore(std::string_view text, Hive& out, std::string& error);

std::string formatStore(const Hive& hive);

} // namespace velloran::registry
