#pragma once
// The small pages of the sheet: the coax and waveguide air-gap corrections, the time-domain
// gate of the corrugated circular waveguide, and the port pair of analyzers with more than
// two ports.

#include "setup/line/sheet/SheetMessage.h"

#include <optional>
#include <string>
#include <vector>

class CCoaxCorrection {
public:
    static constexpr const char* kCaption = "Gap Correction - coax";
    bool correctionOn = false;
    double conductorInner = 0.0;
    double conductorOuter = 0.0;
    double sampleInner = 0.0;
    double sampleOuter = 0.0;
    int lengthUnit = 0;

    bool operator==(const CCoaxCorrection&) const = default;

    // Runs whether or not the correction is on; the first failing check wins.
    std::optional<SheetMessage> CheckLeave() const;
};

class CWaveGuideCorr {
public:
    static constexpr const char* kCaption = "Gap Correction - waveguide";
    bool correctionOn = false;
    double sampleWidth = 0.0;
    double waveguideWidth = 0.0;
    int lengthUnit = 0;

    bool operator==(const CWaveGuideCorr&) const = default;

    std::optional<SheetMessage> CheckLeave() const;
};

class CGatingPropertyPage {
public:
    static constexpr const char* kCaption = "Time Domain Gating";
    // The shape list as a sorted list shows it.
    static constexpr const char* kShapesSorted[] = {"Maximum", "Minimum", "Normal", "Wide"};
    int gatingOn = 0;
    double gateCenter = 0.0; // ns
    double gateSpan = 400.0; // ns
    std::string shapeText = "Normal";

    bool operator==(const CGatingPropertyPage&) const = default;

    // 0 "Maximum", 1 "Wide", 2 "Normal", 3 "Minimum"; any other index gives "Normal".
    void SetShapeIndex(int index);
    // Exact comparisons: any text but the four names counts as "Normal" (2).
    int GetShapeIndex() const;
};

class CSelectPorts {
public:
    static constexpr const char* kCaption = "Select Ports";
    int portCount = 0;
    int firstPort = 0;  // list index, port - 1
    int secondPort = 0; // list index, port - 1

    bool operator==(const CSelectPorts&) const = default;

    // Dialog initialisation: selections beyond the count move to the last port; returns the
    // list entries "1" ... count.
    std::vector<std::string> Initialise();
    std::optional<SheetMessage> CheckLeave() const;
};
