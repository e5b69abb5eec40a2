#pragma once

namespace velloran::usbcal {

// The environment variable that names the local socket of another process's modules (the
// analyzer simulator's probe-fixture module, vna-sim --module-socket).
inline constexpr const char* kModuleSocketVariable = "VEXLINK_MODULE_SOCKET";

// When the variable names a socket and no library instance runs in this process, starts one
// on the modules served there (SocketModuleBus) and installs it for the exported calls; the
// instance lives until the process ends. True when one was started. For programs that link
// the library's logic instead of loading vexlink, which does the same when it loads.
bool StartOnModuleSocketFromEnvironment();

} // namespace velloran::usbcal
