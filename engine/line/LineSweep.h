#pragma once
// The channel's sweep as the operator set it, and the limits the analyzer reported.

#include "engine/line/LineEnums.h"
#include "model/data/FreqList.h"

#include <string>

struct LineSweep {
    double ifBandwidth = -1.0;     // Hz; <= 0 keeps the analyzer's value
    double sourcePower = -100.0;   // dBm; <= -100 keeps the analyzer's value
    double startFrequency = 100.0; // in startUnit
    std::string startUnit = "MHz"; // "Hz", "KHz", "MHz", "GHz"
    double stopFrequency = 20.0;   // in stopUnit
    std::string stopUnit = "GHz";
    int numPoints = 51;
    int sweepType = LINEAR_SWEEP; // EnumSweepType
    int averageCount = 1;
    int port1 = 1; // analyzer ports, 1-based
    int port2 = 2;
    CFreqList frequencyList; // Hz, one per point
};

struct AnalyzerLimits {
    char instrumentId[200] = {};           // analyzer identification, NUL-terminated
    double analyzerMinFrequency = 10000.0; // Hz
    double analyzerMaxFrequency = 2.0e16;  // Hz
    int analyzerMinPoints = 1;             // 3 once the analyzer was asked
    int analyzerMaxPoints = 32001;
};
