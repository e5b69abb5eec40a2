#pragma once
// dera's "Measurement Report...": the frame's report options and run over the document's
// channels, each with the arch's "Equipment and Settings" table, pictures of its result in TE
// and TM and the word-processor template ArchReflectivityTemplate.

class CArchDoc;
class CNewView;

namespace dera {

inline constexpr const char* kReportTitle = "Q7360R Dera Report";

void RunMeasurementReport(CNewView& view, CArchDoc& document);

} // namespace dera
