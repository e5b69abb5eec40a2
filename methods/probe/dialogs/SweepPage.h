#pragma once
// The probe's sweep sheet ("Calibration - Channel %d" with the page "Set Frequency"): the
// page's values, its own checks on leaving, the check against the analyzer's limits, and the
// channel operation that shows, checks and applies it.

#include <functional>
#include <optional>
#include <string>

class CProbe;

namespace velloran::probe {

struct SweepPageValues {
    double start = 1.0;           // in startUnit
    std::string startUnit = "MHz"; // "Hz", "KHz", "MHz" or "GHz"
    double stop = 20.0;            // in stopUnit
    std::string stopUnit = "GHz";
    int points = 101;
    int average = 1;
    int sweepType = 0;             // 0 linear, 1 logarithmic
    double power = -100.0;         // dBm
    double ifBandwidth = -1.0;     // Hz
    int reserved = 1;              // carried through the sheet unchanged
    // Set by the caller.
    bool showPower = false;        // the power and IF bandwidth fields are shown
    bool logAllowed = true;        // "Log sweep" can be chosen
};

inline constexpr const char* kUnits[] = {"Hz", "KHz", "MHz", "GHz"};

// The page's own checks on leaving: the first message of a refused page (shown titled
// "Setup"), nothing for a page that may close.
std::optional<std::string> SweepPageCheck(const SweepPageValues& values);

// The limits of the analyzer: the first message of a refused page (titled "Frequency out of
// range"); without an instrument the limits of no analyzer (3 .. 16000 points, 1 Hz .. 1e12 Hz)
// are taken first.
std::optional<std::string> SweepLimitsCheck(CProbe& probe, const SweepPageValues& values);
// SweepLimitsCheck with its message shown; true when refused.
bool ValidateSweepPage(CProbe& probe, const SweepPageValues& values);

// The page as the channel fills it.
SweepPageValues SweepPageFor(CProbe& probe);

// Shows the sheet (true after OK, with the values as entered; the window runs the page's own
// checks), until the limits accept it; then applies it: the channel is uncalibrated, the
// analyzer set up and verified. False after Cancel, nothing changed.
using ShowSweepSheet = std::function<bool(const std::string& caption, SweepPageValues& values)>;
bool EditSweep(CProbe& probe, const ShowSweepSheet& show);

} // namespace velloran::probe
