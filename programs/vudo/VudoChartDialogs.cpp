// The chart view's dialogs that need the document: the "Scale" sheet of the active chart and
// the measurement report over the channels' records.

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/document/TamrixDoc.h"
#include "app/frame/ui/FrameChartDialogs.h"
#include "app/frame/ui/FrameReport.h"
#include "app/reportview/ReportContent.h"
#include "chart/view/NewView.h"
#include "programs/vudo/VudoChartView.h"

namespace vudo {

namespace {
constexpr const char* kReportTitle = "Q7360R Permivo Report";
} // namespace

bool AutoscaleActiveChart(CNewView& view) {
    return frame::AutoscaleActiveChart(view);
}

bool DefaultScaleActiveChart(CNewView& view) {
    return frame::DefaultScaleActiveChart(view);
}

bool RunScaleSheet(CNewView& view, CTamrixDoc& document, QWidget* parent) {
    return frame::RunScaleSheet(view, document.scaleSheetPage, parent);
}

void RunMeasurementReport(CNewView& view, CTamrixDoc& document, QWidget* parent) {
    frame::ReportJob job;
    job.title = kReportTitle;
    job.templatePath = VELLORAN_REPORT_TEMPLATE;
    job.imageFormats = {1, 2, 5, 6};
    job.fillTables = [&document](std::vector<CChannelReportData*>& records, std::string&) {
        velloran::report::FillChannelTables(document, records);
        return true;
    };
    frame::RunMeasurementReport(view, document.channels, job, parent);
}

} // namespace vudo
