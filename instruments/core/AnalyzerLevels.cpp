#include "instruments/core/AnalyzerLevels.h"

#include "instruments/core/IMeas.h"

#include <cmath>

AnalyzerLevels ReadAnalyzerLevels(IMeas* meas) {
    AnalyzerLevels levels;
    if (meas == nullptr)
        return levels;
    double value = 0.0;
    if (meas->ReadPower(&value) == 0 && std::isfinite(value))
        levels.power = value;
    value = 0.0;
    if (meas->ReadIFBW(&value) == 0 && std::isfinite(value) && value > 0.0)
        levels.ifBandwidth = value;
    return levels;
}

std::optional<double> ReportedPower(const AnalyzerLevels& read, double setting) {
    if (read.power)
        return read.power;
    if (setting > -100.0)
        return setting;
    return std::nullopt;
}

std::optional<double> ReportedIfBandwidth(const AnalyzerLevels& read, double setting) {
    // Beyond an int the "%d Hz" row could not print it.
    const auto printable = [](double hz) { return hz > 0.0 && hz < 2147483647.0; };
    if (read.ifBandwidth && printable(*read.ifBandwidth))
        return read.ifBandwidth;
    if (printable(setting))
        return setting;
    return std::nullopt;
}
