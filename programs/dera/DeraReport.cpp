#include "programs/dera/DeraReport.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/frame/ui/FrameReport.h"
#include "chart/report/ChannelReportData.h"
#include "chart/view/NewView.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/ArchReport.h"

namespace dera {

void RunMeasurementReport(CNewView& view, CArchDoc& document) {
    frame::ReportJob job;
    job.title = kReportTitle;
    job.templatePath = VELLORAN_REPORT_TEMPLATE;
    job.imageFormats = {1, 2}; // TE and TM, the only two the arch draws
    job.fillTables = [&document](std::vector<CChannelReportData*>& records, std::string&) {
        for (CChannelReportData* record : records)
            archreport::FillReportTables(document, *record);
        return true;
    };
    frame::RunMeasurementReport(view, document.channels, job, view.window());
}

} // namespace dera
