#pragma once
// A program that serves a class on the session bus, as the class registry records it: the
// ProgID names the class, the class names the program as its local server
// (Software\Classes\<ProgID>\CLSID, Software\Classes\CLSID\{clsid}\LocalServer32). An
// automation client that finds no running object of the class starts that program hidden
// ("-Embedding") and attaches once the object answers.

#include "platform/com/HResult.h"
#include "platform/registry/Store.h"

#include <string>
#include <string_view>

namespace velloran::automation {

// The program was found but could not be started.
inline constexpr com::HRESULT CO_E_SERVER_EXEC_FAILURE = com::code(0x80080005u);

// Writes the ProgID and the class with programPath as its local server; false when the store
// could not be written.
bool RegisterLocalServer(const registry::Store& store, std::string_view clsid,
                         std::string_view progId, const std::string& programPath);

// REGDB_E_CLASSNOTREG when the class names no local server.
com::HRESULT LocalServerPath(const registry::Store& store, std::string_view clsid,
                             std::string& path);

// Starts the class's local server with "-Embedding", detached from the caller (it outlives
// it and is never left for it to reap), its output discarded. REGDB_E_CLASSNOTREG, or
// CO_E_SERVER_EXEC_FAILURE when the program does not run.
com::HRESULT StartLocalServer(const registry::Store& store, std::string_view clsid);

} // namespace velloran::automation
