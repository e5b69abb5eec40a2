#pragma once
// The probe's settings table of one channel in a measurement report: row names and values.
// A probe type outside 0..3 or a calibration type outside 0..2 raises std::invalid_argument.

class CChannelReportData;
class CVovurDoc;

namespace vovur::report {

// The plot formats every channel's pictures show: e', then e''.
inline constexpr int kReportFormats[] = {1, 2};

void FillProbeReportSettings(const CVovurDoc& doc, int channel, CChannelReportData& record);

} // namespace vovur::report
