// The channel that becomes active takes the analyzer over from the one that was: a calibration
// made for a sweep both share survives the hand-over, whoever asks for it (a trigger's walk
// over the selected channels, the Channels dialog, the bus).

#include "engine/line/LineHandOver.h"

#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"
#include "model/format/FrequencyUnits.h"
#include "platform/operator/Operator.h"

#include <cmath>
#include <string>

namespace {

namespace op = velloran::op;

constexpr const char* kCaption = "Channels";

// Two channels the analyzer can measure with one calibration: the same sweep on the same ports.
bool SameCalibratedSweep(const CLine& a, const CLine& b) {
    const auto hertz = [](double value, const std::string& unit) {
        return value * GetFrequencyFactor(unit);
    };
    const auto close = [](double x, double y) { return std::fabs(x - y) < 1.0; };
    return close(hertz(a.sweep.startFrequency, a.sweep.startUnit),
                 hertz(b.sweep.startFrequency, b.sweep.startUnit)) &&
           close(hertz(a.sweep.stopFrequency, a.sweep.stopUnit),
                 hertz(b.sweep.stopFrequency, b.sweep.stopUnit)) &&
           a.sweep.numPoints == b.sweep.numPoints && a.sweep.sweepType == b.sweep.sweepType &&
           a.sweep.port1 == b.sweep.port1 && a.sweep.port2 == b.sweep.port2;
}

bool CorrectionIsOn(IMeas& meas) {
    return meas.TwoPortOn() == 0 || meas.OnePortOn() == 0;
}

// The channel's settings sent without a preset, keeping the loaded measurement, and the
// correction that some families switch off with them put back on; false when the analyzer did
// not switch it on again.
bool SetupKeepingCorrection(CLine& line) {
    const int keptMeasurement = line.hasMeasurement;
    const int keptModel = line.options.measuredModel;
    line.SetupInstrument();
    line.hasMeasurement = keptMeasurement;
    line.options.measuredModel = keptModel;
    if (line.instrument && !CorrectionIsOn(*line.instrument)) {
        line.instrument->CorrectionOn();
    }
    return !line.instrument || CorrectionIsOn(*line.instrument);
}

void TellCorrectionOff(const CLine& line, const char* what, const char* caption) {
    op::Current().MessageBox(std::string(what) + std::to_string(line.GetChannelNumber()) +
                                 " switched its calibration off, and the analyzer did not "
                                 "switch it on again.",
                             caption, op::kOk);
}

} // namespace

bool ActivateLineAfter(CLine& line, const CLine* previous) {
    IMeas* instrument = line.instrument;
    if (!instrument) {
        return true;
    }
    const bool wasCorrected = previous != nullptr && CorrectionIsOn(*instrument);
    // A module that sends each channel's error terms back restores its own calibration.
    const bool restoresTerms =
        line.InstrumentModule().has(CLine::ModuleCapability::ErrorTermTransfer);
    if (!wasCorrected || restoresTerms || !SameCalibratedSweep(*previous, line)) {
        const bool done = line.ActivateInstrument();
        if (wasCorrected && line.instrument && !CorrectionIsOn(*line.instrument)) {
            const std::string number = std::to_string(line.GetChannelNumber());
            op::Current().MessageBox(
                "Setting up the analyzer for channel " + number +
                    " switched its calibration off: it was calibrated for the sweep of channel " +
                    std::to_string(previous->GetChannelNumber()) + ", which channel " + number +
                    " does not share.",
                kCaption, op::kOk);
        }
        return done;
    }
    // One calibration serves both: no preset, which would lose it.
    if (!SetupKeepingCorrection(line)) {
        TellCorrectionOff(line, "Setting up the analyzer for channel ", kCaption);
    }
    return true;
}

bool ResumeLineInstrument(CLine& line) {
    if (!line.instrument || !CorrectionIsOn(*line.instrument)) {
        line.PresetInstrument();
        return line.RestoreInstrumentState();
    }
    // The analyzer came back calibrated: a preset would wipe what the operator made.
    if (!line.CheckFileAgainstInstrument()) {
        return false;
    }
    if (!SetupKeepingCorrection(line)) {
        TellCorrectionOff(line, "Setting up the analyzer again for channel ", "Instrument");
    }
    return true;
}
