#pragma once
// The CSV export's chart-based scopes, shared by every method application: the traces of a
// chart document as the export collects them, and the blocks that follow the file head —
// per channel (ascending) its header and one table per frequency group, then each chart's
// statistics. The application writes its own channel header.

#include "app/datafiles/DataFileDialogs.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CChartDocument;

namespace datafiles {

// The active chart's active trace (one chart, one trace; none without either) or every trace
// of every chart, charts and traces in their order.
std::vector<CsvChart> CollectCsvCharts(const CChartDocument& charts, bool activeTraceOnly);
// The time stamp of the data container of the active chart's active trace, when there is one.
std::optional<std::int64_t> ActiveTraceDate(const CChartDocument& charts);

struct CsvTraceScope {
    bool activeTraceOnly = false; // scope 1: the one trace forms its own group
    // Traces without channel are sorted into the frequency groups too (they never pass a
    // channel's filter, but may open a group and so decide the groups' order).
    bool unboundTracesJoinGroups = false;
    std::string unit = "Hz"; // frequency unit text of the column line
    int format = 0;          // 0 real and imaginary, 1 real and tan, 2 displayed
};

// The blocks of the collected charts. channelHeader gives a channel's header lines (CR LF
// line ends; empty for a number that names no channel); it may throw, which ends the export.
std::string CsvTraceScopeBlocks(const std::vector<CsvChart>& charts, const CsvTraceScope& scope,
                                const std::function<std::string(int channel)>& channelHeader);
// The same blocks row by row into out.
class CsvStream;
void WriteCsvTraceScopeBlocks(CsvStream& out, const std::vector<CsvChart>& charts,
                              const CsvTraceScope& scope,
                              const std::function<std::string(int channel)>& channelHeader);

} // namespace datafiles
