#pragma once
// The settings and sample tables of a channel's report record.

#include <optional>
#include <string>
#include <vector>

class CLine;

struct ChannelReportTables {
    std::vector<std::string> settingsLabels, settingsValues;
    std::vector<std::string> sampleLabels, sampleValues;
};

// What the analyzer itself reported of its source power (dBm) and IF bandwidth (Hz); none
// for a value it was not asked for or did not give.
struct AnalyzerReadback {
    std::optional<double> sourcePower;
    std::optional<double> ifBandwidth;
};

// The rows for the channel, as label and value pairs: the analyzer, the sweep, the software,
// the model and holder, and the geometry the model reads. Power and IFBW show what the
// analyzer reported, else the channel's own value once it holds one (above -100 dBm, above
// 0 Hz); a row with neither is left out rather than showing the placeholder.
ChannelReportTables FillChannelSettingsTable(const CLine& line, const std::string& instrumentId,
                                             const std::string& productNameAndVersion,
                                             const AnalyzerReadback& readback = {});
// The table holds the last measurement, made over its own frequencies (Hz): when the
// channel's sweep has been changed since, "Frequency" and "Number of Points" show the
// measurement's range and count (in the sweep's units) instead of the sweep's.
struct LineSweep;
void ShowMeasuredSweep(ChannelReportTables& tables, const LineSweep& sweep,
                       const std::vector<double>& measuredHz);
// Asks the channel's lent instrument, if it has one, for its source power and IF bandwidth.
AnalyzerReadback ReadAnalyzerBack(const CLine& line);
