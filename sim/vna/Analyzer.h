#pragma once

#include "platform/clock/Clock.h"
#include "sim/vna/AnalyzerConfig.h"
#include "sim/vna/AnalyzerState.h"

#include <complex>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::sim {

// The simulated analyzer: configuration, state and the measurements made from them. The
// command languages (personalities) change the state and call these operations; callers
// hold mutex() for the duration of one message.
class Analyzer {
public:
    using Trace = std::vector<std::complex<double>>;

    Analyzer(AnalyzerConfig config, clock::Clock& clock);

    std::mutex& mutex() { return mutex_; }
    const AnalyzerConfig& config() const { return config_; }
    AnalyzerConfig& config() { return config_; }
    AnalyzerState& state() { return state_; }
    const AnalyzerState& state() const { return state_; }
    clock::Clock& clock() { return clock_; }

    void reset();         // factory state, the status data and the error queue emptied
    void resetSettings(); // factory settings; the error queue and status data stay (*RST)

    // Standard event status bits that errors set, by their class (IEEE 488.2).
    static constexpr int kQueryError = 0x04, kDeviceError = 0x08, kExecutionError = 0x10,
                         kCommandError = 0x20;
    static constexpr int kQuestionablePower = 0x08; // STAT:QUES bit 3: the source is unlevelled
    int questionableCondition() const;

    std::vector<double> frequencies() const; // Hz, one per point
    double pointSpacing() const;             // Hz between points of a linear sweep, else 0

    // The sample (or the internal standard that replaces it) and the analyzer's raw view.
    SParameters actual(double frequency) const;
    SParameters raw(double frequency) const;

    // One sweep of the selected parameter: the data trace gets the (corrected) values; the
    // virtual clock advances by the sweep time; an unleveled source queues an error.
    void sweep();
    void clearAverage() { state_.averagesDone = 0; }

    // The complex data trace as read out (gated and transformed per state), the memory,
    // and the formatted trace (trace math, then display format: value in the real part).
    Trace correctedData() const;
    Trace formattedData() const;
    std::vector<double> stimulus() const; // frequencies, or times when transformed
    void markerToMaximum();
    double markerValue() const; // formatted value at the marker

    bool correctionActive() const;
    // Applies the collection method chosen before with the downloaded terms. False (and
    // nothing changed) when terms are missing or of the wrong length.
    bool saveCollectedCorrection();
    // A correction made of the analyzer's own raw terms at the current points.
    void setTrueCorrection();
    // Stores the sweep and the correction as a state file of that name (kept through
    // presets), listed after the configured ones; a recall of it restores both.
    void storeState(const std::string& name);
    bool recallState(const std::string& name);
    std::vector<std::string> stateFileNames() const; // configured, then stored

    // Queues an error; a negative (SCPI) code also sets its class's standard event bit.
    void pushError(int code, const std::string& text);
    std::pair<int, std::string> popError();

private:
    const Trace* term(const char* name, int receiver, int source) const;
    std::complex<double> correctedPoint(std::size_t index, const SParameters& raw) const;
    // The selected parameter's downloaded raw trace as the active correction reads it, when
    // one was downloaded for this sweep.
    std::optional<Trace> downloadedView() const;

    std::mutex mutex_;
    AnalyzerConfig config_;
    AnalyzerState state_;
    std::vector<std::pair<std::string, AnalyzerState>> stored_; // by name, in storing order
    clock::Clock& clock_;
};

} // namespace velloran::sim
