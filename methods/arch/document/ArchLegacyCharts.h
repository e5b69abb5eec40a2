#pragma once
// The charts of a setup file older than the chart view's own section: they were the four
// result slots. The chart takes the file's title and subtitle, a "Data" trace of the active
// channel's results in TE named by the first slot's label, and one memory trace for each
// shown memory slot with data, named by its label or "MEM<slot>(Tr<trace number>)".

class CArchDoc;
class CChartDocument;

namespace velloran::arch {

// On the default chart of a reset view, after the channel's result set was stored
// (StoreArchResults).
void ConvertLegacyCharts(CArchDoc& document, CChartDocument& charts);

} // namespace velloran::arch
