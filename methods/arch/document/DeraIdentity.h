#pragma once
// The identity values of the arch reflectivity application: what its setup files carry, the
// names it is known by on the bus and to the desktop, and the texts of its setup-file checks.

namespace dera {

inline constexpr const char* kAppTitle = "Dera Reflectivity Method";
inline constexpr const char* kDocTemplate =
    "Dera Reflectivity\n\nDera Setup\nDera Setup Files (*.arc)\n.arc\nDera.Document\n"
    "Dera.Document";
inline constexpr const char* kClsid = "{7F4CE382-BF50-11D2-9508-9168139D2025}";
inline constexpr const char* kDispatchIid = "{7F4CE384-BF50-11D2-9508-9168139D2025}";
inline constexpr const char* kProgId = "Dera.Document";
inline constexpr const char* kSingleInstanceMutex = "Dera Reflectivity Software Single Instance";
inline constexpr const char* kDefaultSetupFile = "arch.dft";
// The 7-character file-type tag, the letter E, then the program version.
inline constexpr const char* kVersionText = "QRVARCHE7.0109";
inline constexpr const char* kFileTag = "QRVARCH";

// Dispatch identifiers of Dera.Document.
inline constexpr int kOpenSetupFile = 1;
inline constexpr int kShow = 2;

} // namespace dera
