#pragma once
// The settings and sample tables of a channel's report record.

#include <string>
#include <vector>

class CLine;

struct ChannelReportTables {
    std::vector<std::string> settingsLabels, settingsValues;
    std::vector<std::string> sampleLabels, sampleValues;
};

// The rows for the channel, as label and value pairs: the analyzer, the sweep, the software,
// the model and holder, and the geometry the model reads.
ChannelReportTables FillChannelSettingsTable(const CLine& line, const std::string& instrumentId,
                                             const std::string& productNameAndVersion);
