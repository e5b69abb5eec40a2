#pragma once
// The "Set Frequency" page: start and stop with their unit texts, points, linear or log sweep,
// averages and, on analyzers that support them, IF bandwidth and source power.

#include "setup/line/sheet/SheetMessage.h"

#include <optional>
#include <string>

class CSetup {
public:
    static constexpr const char* kCaption = "Set Frequency";
    static constexpr const char* kUnits[] = {"Hz", "KHz", "MHz", "GHz"};

    bool ifbwPowerSupported = false;
    bool logSweepAllowed = true;
    double stopValue = 20.0;
    double startValue = 200.0;
    int numPoints = 51;
    std::string startUnit = "MHz"; // at most 3 characters
    std::string stopUnit = "GHz";
    int sweepType = 0; // 0 "Linear sweep", 1 "Log sweep"
    double ifBandwidth = 300.0;
    double sourcePower = -10.0;
    int averageCount = 1;

    bool operator==(const CSetup&) const = default;

    // The input check when the page is left; nothing when it passes.
    std::optional<SheetMessage> CheckLeave() const;
    // Keeps a unit text to the three characters the field holds.
    static std::string UnitText(std::string text);
};

// The message of a log sweep chosen with a free-space holder (it is switched to linear).
SheetMessage FreeSpaceLogSweepMessage();
