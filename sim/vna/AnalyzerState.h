#pragma once

#include "sim/vna/ErrorTerms.h"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velloran::sim {

// The analyzer state every command language works on. Indices of error-term arrays follow
// the sweep points; ports are 1-based.
struct AnalyzerState {
    enum class SweepType { Linear, Log, List };
    enum class MathFunction { Normal, Divide, Subtract, Add, Multiply };
    enum class GateShape { Maximum, Wide, Normal, Minimum };
    enum class InternalStandard { None, Open, Short, Load, Thru };
    enum class CorrectionKind { None, OnePort, TwoPort };
    // Data transfer format of trace and coefficient queries.
    enum class DataFormat { Ascii, Real64 };

    // sweep
    SweepType sweepType = SweepType::Linear;
    double start = 1e9, stop = 2e9; // Hz
    int points = 201;
    std::vector<double> list; // Hz, List sweeps
    bool continuous = true;
    long long sweepsDone = 0;

    // measurement
    int receiverPort = 1, sourcePort = 1; // parameter S<receiver><source>
    std::string format = "MLOG";
    std::vector<std::complex<double>> data, memory; // complex data trace (frequency domain)
    // Raw traces written by data downloads, by (receiver, source) port: read back through the
    // active correction, as an analyzer corrects its raw data. A held analyzer keeps them
    // through single sweeps (selecting a parameter sweeps once), so that written standards
    // can be read back parameter by parameter; sweeping continuously replaces them.
    std::map<std::pair<int, int>, std::vector<std::complex<double>>> downloaded;
    MathFunction math = MathFunction::Normal;
    int averageCount = 1;
    int averagesDone = 0;
    double power = -10;        // dBm
    double ifBandwidth = 1000; // Hz
    std::string alc = "HIGH";
    DataFormat dataFormat = DataFormat::Ascii;
    bool swappedBytes = false; // FORM:BORD SWAP: binary numbers least significant byte first

    // correction: user error terms by (term name, receiver port, source port)
    std::map<std::tuple<std::string, int, int>, std::vector<std::complex<double>>> terms;
    CorrectionKind correction = CorrectionKind::None;
    int correctionPort = 1;                              // OnePort
    std::pair<int, int> correctionPorts{1, 2};           // TwoPort
    CorrectionKind pendingMethod = CorrectionKind::None; // chosen by the collect method
    int pendingPort = 1;
    std::pair<int, int> pendingPorts{1, 2};
    InternalStandard internalStandard = InternalStandard::None;

    // time domain
    bool transform = false;
    double transformStart = -5e-9, transformStop = 5e-9; // s
    bool gate = false;
    double gateCenter = 0, gateSpan = 2e-9; // s
    GateShape gateShape = GateShape::Normal;

    // marker 1
    double markerX = 0;
    bool markerTracking = false;

    // display and housekeeping
    double scalePerDivision = 10, referenceLevel = 0, referencePosition = 5;
    std::string instrumentMode = "NA";
    bool spm = true;
    // The status data: neither *RST nor a preset of the settings touches them.
    std::deque<std::pair<int, std::string>> errors;
    int eventStatus = 0, eventEnable = 0, serviceEnable = 0;
    int operationEvent = 0, operationEnable = 0;       // STAT:OPER
    int questionableEvent = 0, questionableEnable = 0; // STAT:QUES
    int remoteLocal = -1; // last remote/local request, -1 none
};

} // namespace velloran::sim
