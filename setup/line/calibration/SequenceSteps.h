#pragma once
// What the calibration sequences share: the checked analyzer calls and the failure that ends
// a sequence.

#include "engine/line/LineCalibration.h"
#include "engine/line/SampleHolder.h"
#include "engine/line/TwoPortData.h"
#include "model/data/FreqList.h"

#include <string>

class CLine;
class IMeas;

namespace velloran::calibration {

// Ends a sequence: the analyzer refused, or gave less than asked.
struct Refused {
    const char* message;
};

extern const char* const kAnalyzerRefused;
// The analyzer refused the ideal cal-set kind a calibration starts from.
extern const char* const kNoIdealCalSet;

// Throws Refused unless result is 0 (the analyzer did it).
void Check(int result);
void Check(bool ok);

using Select = int (IMeas::*)();

// The analyzer's point count (checked, at least 1).
int ReadPoints(IMeas& meas);
// The analyzer's linear sweep of n points, in Hz.
CFreqList ReadFrequencies(IMeas& meas, int n);

// What a sequence may change of the channel, as it was when the sequence began: a failed
// sequence puts it back.
class KeptCalibration {
public:
    explicit KeptCalibration(CLine& line);
    void Restore();

private:
    CLine& line_;
    CalStandards standards_;
    CalibrationTerms calibration_;
    SampleHolder holder_;
};

// Every array of data sized to n.
void SizeAll(TwoPortData& data, int n);

// select null: the parameter already selected.
// The gate about centre (s) of span (s) and shape, on for one read of select into `into`.
void GatedRead(IMeas& meas, Select select, double centre, double span, int shape, CData& into,
               int n, bool setGate = true, bool gateOffAfter = true);
// One read of select into `into` (checked complete).
void PlainRead(IMeas& meas, Select select, CData& into, int n);
// The strongest time-domain response of select, in s.
double FindPeak(IMeas& meas, Select select);

// The eight standards replaced by their gated versions, each gated as the gated measurement
// reads that parameter: reflections about the plate's peaks, transmissions about the empty
// fixture's (or about 0 s with transmissionsAtZero), each searched between searchStartNs and
// searchStopNs, with the channel's span and shape; the centres are kept for the measurement.
// Without a reverse direction only S11 and S21 are read, and the reverse standards are left
// as they were. The analyzer ends with the gate off.
void GateStandards(CLine& line, double searchStartNs, double searchStopNs, int n, bool reverse,
                   bool transmissionsAtZero = false);

// The empty fixture's thru response (n points at f) with its reference planes moved to the
// sample's faces, the holder's length of air taken out; the isolation stays where it is.
CData ResponseAtFaces(const CLine& line, const CData& empty, const CData& isolation,
                      const CFreqList& f, int n);

// The channel's gate-shape name (an unknown code reads as "Minimum").
std::string GateShapeName(int shape);

} // namespace velloran::calibration
