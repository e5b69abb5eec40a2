#pragma once
// The arch application's measurement report: the "Equipment and Settings" table of a channel
// and its record for the report writers, with TE and TM as the data table's columns.

#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"

#include <string>
#include <vector>

class CArchDoc;

namespace archreport {

// Name and value columns: Instrument, Frequency, Number of Points, Power, IFBW and the
// software's name and version. The instrument is the reported channel's own analyzer text.
void FillEquipmentTable(const CArchDoc& document, int channel, std::vector<std::string>& names,
                        std::vector<std::string>& values);
// What the report takes of the arch beyond the framework's: the channel's table (no second
// table), TE and TM as the data table's headings and the pictures' titles, and the
// word-processor template's labels ("TE Label" "TE", "TM Label" "TM").
void FillReportTables(const CArchDoc& document, CChannelReportData& record);
// The record of one channel: its tables, and frequency, TE and TM of its result set.
CChannelReportData ChannelRecord(const CArchDoc& document, int channel);
// Report settings that show the two result columns only.
void ShowTeAndTmColumns(CReportSettings& settings);

} // namespace archreport
