#pragma once
// The automation registration of the Cavity program in the settings store's class registry:
// the ProgID "Cavity.Document" naming the document's class, and the class naming the program
// as its local server.

#include "platform/registry/Store.h"

#include <string>

namespace cavity {

bool RegisterServer(const velloran::registry::Store& store, const std::string& programPath);
// Removes both, the ProgID only while it still names this class.
bool UnregisterServer(const velloran::registry::Store& store);

} // namespace cavity
