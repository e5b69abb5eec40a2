#pragma once
// The source power and IF bandwidth the analyzer reports now: what a report prints as the
// measurement's, since a channel's own fields may hold only "keep the analyzer's value".

#include <optional>

class IMeas;

struct AnalyzerLevels {
    std::optional<double> power;       // dBm
    std::optional<double> ifBandwidth; // Hz, above 0
};

// Nothing for a missing instrument, a value the module cannot read, or a reading that is no
// number.
AnalyzerLevels ReadAnalyzerLevels(IMeas* meas);

// The report's value: the reading when there is one, else the channel's setting when it is
// one (power above -100 dBm, bandwidth above 0 Hz), else nothing and the row is left out.
std::optional<double> ReportedPower(const AnalyzerLevels& read, double setting);
std::optional<double> ReportedIfBandwidth(const AnalyzerLevels& read, double setting);
