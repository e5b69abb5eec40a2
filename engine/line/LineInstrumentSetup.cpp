// The channel's frequency list and the analyzer's limits, and the set-up operations of the
// analyzer. What they would send to an analyzer is not in this build yet: with an instrument
// each tells the operator and reports failure, so that no caller takes a set-up for done that
// never happened; without one they do what needs no analyzer.

#include "engine/line/Line.h"
#include "platform/operator/Operator.h"

#include <cmath>
#include <string>

namespace {

constexpr double kNoAnalyzerMinFrequency = 10000.0;
constexpr double kNoAnalyzerMaxFrequency = 2.0e16;
constexpr int kNoAnalyzerMinPoints = 1;
constexpr int kNoAnalyzerMaxPoints = 32001;

bool Unavailable(const char* what) {
    velloran::op::Current().MessageBox(std::string(what) + " is not available in this version.",
                                       "Lumex", velloran::op::kOk | velloran::op::kIconExclamation);
    return false;
}

} // namespace

void CLine::BuildFrequencyList() {
    const double start = ClampStartFrequency();
    const double stop = ClampStopFrequency();
    const int n = ClampNumPoints();
    CFreqList& list = sweep.frequencyList;
    list.RemoveAll();
    if (sweep.sweepType == LINEAR_SWEEP) {
        const double step = n > 1 ? (stop - start) / (n - 1) : 0.0;
        for (int i = 0; i < n; ++i) {
            list.Add(start + i * step);
        }
    } else if (sweep.sweepType == LOG_SWEEP) {
        // Ten decades' worth of equal linear steps in equal logarithmic segments: 10k + 1
        // points, fewer than asked unless n - 1 is a multiple of ten.
        const double first = std::log10(start);
        const double d = (std::log10(stop) - first) / 10.0;
        const int k = (n - 1) / 10;
        for (int s = 0; s < 10; ++s) {
            const double a = std::pow(10.0, first + s * d);
            const double b = std::pow(10.0, first + (s + 1) * d);
            for (int j = 0; j < k; ++j) {
                list.Add(a + j * (b - a) / k);
            }
        }
        list.Add(stop);
        list[0] = start;
    }
}

void CLine::ApplyFrequencyLimits() {
    if (!instrument) {
        analyzer.analyzerMinFrequency = kNoAnalyzerMinFrequency;
        analyzer.analyzerMaxFrequency = kNoAnalyzerMaxFrequency;
        analyzer.analyzerMinPoints = kNoAnalyzerMinPoints;
        analyzer.analyzerMaxPoints = kNoAnalyzerMaxPoints;
        return;
    }
    ClampStartFrequency();
    ClampStopFrequency();
    ClampNumPoints();
    BuildFrequencyList();
}

bool CLine::SetupInstrument() {
    hasMeasurement = 0;
    options.measuredModel = -1;
    if (sweep.sweepType == LOG_SWEEP && IsTrekmodModule()) {
        sweep.sweepType = LINEAR_SWEEP; // the handheld analyzers sweep linearly only
    }
    BuildFrequencyList();
    return !instrument || Unavailable("Setting up the instrument");
}

bool CLine::PresetInstrument() {
    return !instrument || Unavailable("Presetting the instrument");
}

bool CLine::VerifyInstrumentSettings(const std::string& /*message*/, bool /*adopt*/,
                                     bool /*noResend*/) {
    return Unavailable("Checking the instrument's settings");
}

bool CLine::RestoreInstrumentState() {
    return Unavailable("Restoring the instrument's settings");
}

bool CLine::ActivateInstrument() {
    return !instrument || Unavailable("Setting up the instrument for this channel");
}
