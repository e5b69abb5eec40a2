#pragma once
// What the channel calculates and how: the model with its options, the corrections, and the
// operator's initial estimate.

#include "engine/line/LineEnums.h"
#include "engine/models/InitialEstimate.h"

struct ModelOptions {
    int model = NRW;              // EnumCalcModel
    int measuredModel = -1;       // model of the stored measurement; -1 = none
    int polynomialOrder = 0;      // 0 "Auto", k = order k - 1
    bool fitPermeability = true;  // the polynomial fit fits mu as well
    int verifyEstimate = 0;       // flag: "Verify Estimate"
    int showFitStatistics = 1;    // flag: "Show Statistical Results"
    int averageOnly = 1;          // flag: compute only the averaged result
    int forwardOnly = 0;          // flag: only S11 and S21 exist
    int showSetupOnMeasure = 1;   // flag: show the setup sheet when measuring
    bool checkCalibration = true; // require the needed calibration before measuring
};

struct Corrections {
    int airGapCorrection = 0;     // flag
    int deembed = 0;              // flag: remove the port 1 and port 2 layers
    int portCorrectionLength = 2; // 0 "4 inchs", 1 "6 inches", 2 "9 inches"
    int portCorrection = 0;       // flag
    bool adjustDistance = false;  // move the reflection planes to the sample's true place
    int gatingOn = 0;             // flag; corrugated waveguide only
    double gatingCenter = 0.0;    // ns
    double gatingSpan = 400.0;    // ns
    int gatingShape = GATE_NORMAL;
};

// The operator's initial estimate, losses positive.
using velloran::engine::InitialEstimate;
