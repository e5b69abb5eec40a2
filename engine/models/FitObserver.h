#pragma once
// How a fit reports to whoever runs it: the progress of its search and its figures. To add a
// presentation, implement the three calls; a fit without an observer reports nothing.

#include <string>

namespace velloran::engine {

// The figures of an accepted fit, differences between measured and fitted S-parameters in
// dB (maximum, average and spread of the complex difference over the sweep).
struct FitStatistics {
    int order = 0; // polynomial order: nodes - 1
    int model = 0; // the calculation model the fit ran for (the channel's model number)
    double maxTransmission = 0.0;
    double maxReflection = 0.0;
    double averageTransmission = 0.0;
    double averageReflection = 0.0;
    double spreadReflection = 0.0;
    double spreadTransmission = 0.0;
};

class FitObserver {
public:
    virtual ~FitObserver() = default;
    // Shows text (and continueText) with the progress bar; range > 0 restarts the bar with
    // range steps, range 0 advances it one step.
    virtual void Progress(const std::string& text, const std::string& continueText, int range) = 0;
    // The fit is done with its progress display.
    virtual void CloseProgress() = 0;
    virtual void Statistics(const FitStatistics& figures) = 0;
};

} // namespace velloran::engine
