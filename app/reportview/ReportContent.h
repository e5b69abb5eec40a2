#pragma once
// What a measurement report shows, gathered from the chart view and the document: a channel's
// results and result pictures, a chart's picture and its marker and limit-test tables, and the
// report by channel or by chart written by the writer its file type asks for.

#include "chart/report/ChannelReportData.h"
#include "chart/report/PdfReport.h"
#include "chart/report/ReportSettings.h"
#include "chart/report/WordReport.h"

#include <string>
#include <vector>

class CNewView;
class CTamrixDoc;

namespace velloran::report {

struct ReportWriters {
    PdfReportOptions pdf;
    WordReportOptions word;
};

struct ReportOutcome {
    bool written = false;
    std::string error;
    std::string warning;
};

// The channel's results: frequencies and e', e'', u', u'' (losses positive); empty without.
void GetChannelResults(int channel, CChannelReportData& record);
// One 1366 x 768 JPEG of the channel's results per plot format, in order, each titled by
// titles at its position or, past them, by the format's short name.
void RenderReportImages(int channel, const std::vector<int>& formats,
                        std::vector<std::vector<std::uint8_t>>& images,
                        const std::vector<std::string>& titles = {});
// Ten groups of the markers that are on, by marker number, over the chart's traces in order.
void FillPlotMarkerTable(CNewView& view, int chart,
                         std::array<std::vector<ReportMarkerRow>, 10>& table);
// One group per material trace of the chart that was limit-tested.
void FillPlotLimitTestTable(CNewView& view, int chart,
                            std::vector<std::vector<ReportLimitRow>>& table);

// The settings and sample tables of every record from its channel.
void FillChannelTables(const CTamrixDoc& doc, std::vector<CChannelReportData*>& records);
// imageFormats: the plot formats each channel's pictures show, in order; a record's
// imageTitles name them.
ReportOutcome GenerateReportByChannel(const CReportSettings& settings,
                                      std::vector<CChannelReportData*>& records,
                                      const ReportWriters& writers,
                                      const std::vector<int>& imageFormats = {1, 2, 5, 6});
ReportOutcome GenerateReportByPlot(CNewView& view, const CReportSettings& settings,
                                   const std::vector<CChannelReportData*>& records,
                                   const ReportWriters& writers);

} // namespace velloran::report
