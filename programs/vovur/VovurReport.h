#pragma once
// "Measurement Report..." of the probe window: the options dialog over the channels' report
// records, then the report by channel or by chart with the probe's settings table and its
// e' and e'' pictures. WriteProbeReport writes the PDF of every channel without a window.

#include <string>

class CNewView;
class CVovurDoc;

namespace vovur {

void RunMeasurementReport(CNewView& view, CVovurDoc& document);
// The PDF report of every channel with results into path; false with why when not written.
bool WriteProbeReport(CVovurDoc& document, const std::string& path, std::string& why);

} // namespace vovur
