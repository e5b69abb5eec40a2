#pragma once
// How each class finds its application: the document's ProgID (its class in the registry),
// the document's dispatch interface (named on the bus by the document's ProgID), how long a
// started application is given to come up, and the method that shows it once attached.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace permivo {

struct AttachParameters {
    const char* progId;       // the application document's ProgID
    const char* dispatchIid;  // the document's dispatch interface
    const char* busInterface; // that interface's name on the session bus
    int settlingMs;           // the longest wait for a started application to answer
    int showDispId;           // called after attaching while the show flag is set; 0: none
};

inline constexpr AttachParameters kCoaxialProbeAttach{
    "Vovur.Document", "{7F4CE384-BF50-11D2-9508-9168139D2026}", "Vovur.Document", 3600, 27};
inline constexpr AttachParameters kTransmissionLineAttach{
    "Dadu.Dadavivu", "{7F4CE384-BF50-11D2-9508-9168139D2027}", "Dadu.Dadavivu", 2000, 20};
inline constexpr AttachParameters kResonantCavityAttach{
    "Cavity.Document", "{00D88B05-40FF-452A-9D0A-8821509E77A0}", "Cavity.Document", 2000, 0};

// A machine that starts programs slowly (a loaded build server) may give a started application
// longer than its class's settling time: the DWORD "SettlingTime" (milliseconds) under this
// key raises the bound for all classes. It never shortens it, and two minutes is the most it
// waits, so that a wild value cannot hold the client for good.
inline constexpr std::string_view kAutomationKey = "Software\\Corvane\\Velloran\\Automation";
inline constexpr std::string_view kSettlingTimeValue = "SettlingTime";
inline constexpr int kLongestSettlingMs = 120000;

// The wait for a started application of a class whose settling time is classMs, with the
// stored setting (0 when there is none).
constexpr int SettlingBound(int classMs, std::uint32_t storedMs) {
    const std::uint32_t longest = static_cast<std::uint32_t>(kLongestSettlingMs);
    return std::max(classMs, static_cast<int>(std::min(storedMs, longest)));
}

} // namespace permivo
