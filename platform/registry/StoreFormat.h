#pragma once

#include "platform/registry/Hive.h"
#include "platform/registry/Status.h"

#include <string>
#include <string_view>

// The text form of the store file, one line per key or value, closed by an end record
// that counts the key and value lines before it:
//
//   VelloranStore 2
//   [Software\Corvane\Velloran\Instrument]
//   "INSTRUMENT CLSID"=sz:"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}"
//   "AlwaysPresetInstrument"=dword:00000001
//   "Window"=hex:2c0000000000
//   End keys=1 values=3
//
// Key paths stand between brackets with '%', '[', ']', '"' and control bytes
// written as %XX. Value names and texts stand between double quotes with '\\',
// '"' and control bytes written as \\, \" and \xHH; other bytes pass unchanged.
// A DWORD is eight hexadecimal digits, binary data two digits per byte. The
// empty name "" is a key's default value. A key with values, or without sub-keys, has its
// own line, so empty keys survive a round trip; a key without values above others is made
// by their lines and has none. Key paths are bounded as Hive.h says: a deeper or longer
// one makes the file unreadable, as any other fault does. Blank lines are ignored.
//
// A file cut short before the end of its end record lacks it or has one that does not
// match, and is refused, as is an empty file. Files of version 1 ("VelloranStore 1",
// written by earlier builds) have no end record and are read without one; every write is
// version 2.
namespace velloran::registry {

// Returns Ok and fills `out`, or Corrupt with `error` naming the line and the fault.
Status parseStore(std::string_view text, Hive& out, std::string& error);

std::string formatStore(const Hive& hive);

// Whether the text's header names a later version than this build writes: such a file may
// be sound, and is neither read nor replaced.
bool isNewerStoreFormat(std::string_view text);

} // namespace velloran::registry
