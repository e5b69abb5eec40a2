#pragma once
// The settings record of the Define Measurement sheet: a copy of one channel's settings that
// the pages edit and the sheet hands back to the channel. Units are the channel's: sweep
// values in their unit texts, lengths in the length unit's index (0 inch, 1 mil, 2 cm, 3 mm),
// gate centre and span in ns, permittivities as e' and the positive loss e''.

#include <string>

struct StackValues {
    double backingThickness = 0.0;
    double backingEpsImag = 0.0;
    double backingEpsReal = 0.0;
    double dielectricThickness = 0.0;
    double dielectricEpsImag = 0.0;
    double dielectricEpsReal = 0.0;

    bool operator==(const StackValues&) const = default;
};

struct LineSetupSettings {
    // Sweep page.
    double stopValue = 20.0;
    double startValue = 200.0;
    std::string startUnit = "MHz";
    std::string stopUnit = "GHz";
    int numPoints = 51;
    int sweepType = 0; // 0 linear, 1 logarithmic
    int averageCount = 1;
    double ifBandwidth = 300.0; // Hz
    double sourcePower = -10.0; // dBm
    bool ifbwPowerSupported = false;
    bool logSweepAllowed = true;

    // Model page.
    int model = 0;
    bool verifyEstimate = false;
    bool showStatistics = false;
    int orderChoice = 0; // index of "Auto", "0" ... "4"
    bool precisionUnavailable = false;

    // Holder pages.
    int holderKind = 0; // 0 coax/TEM, 1 waveguide, 2 free space, 3 corrugated circular guide
    int lengthUnit = 0;
    double holderLength = 0.0;
    double thickness = 0.0;
    double distance = 0.0;
    double cutoffValue = 0.0;
    std::string cutoffUnit = "GHz";
    bool showWhen = false;
    bool adjustDistance = false;
    bool deembed = false;
    double port1EpsReal = 1.0;
    double port1EpsImag = 0.0;
    double port1Thickness = 0.0;
    double port2Thickness = 0.0;
    double port2EpsImag = 0.0;
    double port2EpsReal = 1.0;
    StackValues stack;

    // Correction pages.
    bool correctionOn = false;
    double conductorInner = 0.0;
    double conductorOuter = 0.0;
    double sampleInner = 0.0;
    double sampleOuter = 0.0;
    int coaxUnit = 0;
    double sampleWidth = 0.0;
    double waveguideWidth = 0.0;
    int waveguideUnit = 0;

    // Ports page (1-based) and the analyzer's port count.
    int port1 = 1;
    int port2 = 2;
    int portCount = 0;

    // Gating page.
    int gatingOn = 0;
    double gateCenter = 0.0; // ns
    double gateSpan = 400.0; // ns
    int gateShape = 2;       // 0 Maximum, 1 Wide, 2 Normal, 3 Minimum

    // Sheet state handed to the channel.
    bool instrumentSettingsChanged = false;
    int lastActivePage = -1;
};
