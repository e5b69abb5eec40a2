#pragma once
// The channel's calibration: measured standards, error terms, the GRL arrays and the
// time-domain settings of the free-space calibrations.

#include "engine/line/LineEnums.h"
#include "engine/line/TwoPortData.h"

#include <string>

struct CalStandards {
    TwoPortData plate;     // metal-plate standard
    TwoPortData empty;     // empty-fixture standard
    TwoPortData keptPlate; // the standards kept after a free-space calibration
    TwoPortData keptEmpty;
};

struct CalibrationTerms {
    // ED11, ER11, ES11, EX21, ET21, EL21, EX12, ET12, EL12, ED22, ER22, ES22.
    CData errorTerms[12];
    int errorTermKind = ERROR_TERMS_NONE; // EnumErrorTermKind
    std::string calSetName;               // cal-set name given to the analyzer
    bool uploadCalSetSilently = false;    // set while the analyzer is restored on activation
    bool calibratedAtFixture = false;     // a calibration at the fixture was computed
    bool gatedCalArmed = false;           // apply the gated response/isolation correction
    bool grlCalDone = false;
    double peakTimeS11 = 0.0; // s
    double peakTimeS22 = 0.0;
    double peakTimeS21 = 0.0;
    double peakTimeS12 = 0.0;
    double tdSearchStart = 2.0; // ns
    double tdSearchStop = 6.0;  // ns
    double gateSpan = 1.0;      // ns
    double testSetStart = 0.0;  // ns, where the test set ends (one-tier GRL)
    double tdGateStart = -6.0;  // ns
    int gateShape = GATE_MINIMUM;
    // The time-domain values above were chosen on a calibration wizard's time-domain page or
    // came from a setup file, rather than being the defaults; in memory only.
    bool timeDomainChosen = false;
    CData grlGatedEmptyS11;
    CData grlGatedEmptyS22;
    CData grlSourceMatchCorr1;
    CData grlSourceMatchCorr2;
    CData grlReflectionScale1;
    CData grlReflectionScale2;
    CData grlTrackingFwd;
    CData grlTrackingRev;
    CData grlLoadMatchFwd;
    CData grlLoadMatchRev;
    CData grlIsolationFwd;
    CData grlIsolationRev;
};
