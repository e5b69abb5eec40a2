/*
 * Produces the probe's measurement report in two ways: through the frame with its window, or
 * straight to a PDF file. Both use the same title, picture formats and FillTables, so a change to
 * these reaches both. Errors in a channel's settings come back as text in why instead of as
 * exceptions.
 */
#include "programs/vovur/VovurReport.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/frame/ui/FrameReport.h"
#include "app/reportview/ReportContent.h"
#include "chart/view/NewView.h"
#include "methods/probe/document/VovurDoc.h"
#include "methods/probe/document/VovurReportSettings.h"

#include <memory>
#include <stdexcept>

namespace vovur {

namespace {

constexpr const char* kReportTitle = "Q7360R Vovur Report";

// Built once on the first call and then shared, so the returned reference stays valid while the
// program runs.
const std::vector<int>& Formats() {
    static const std::vector<int> formats(std::begin(report::kReportFormats),
                                          std::end(report::kReportFormats));
    return formats;
}

// The settings tables; false with why when a channel's types are outside their ranges.
bool FillTables(const CVovurDoc& doc, std::vector<CChannelReportData*>& records, std::string& why) {
    // The first channel with bad settings ends the loop, and records before it stay filled.
    // Exceptions of other types pass through to the caller.
    try {
        for (CChannelReportData* r : records)
            report::FillProbeReportSettings(doc, r->channelNumber, *r);
    } catch (const std::invalid_argument& e) {
        why = e.what();
        return false;
    }
    return true;
}

} // namespace

void RunMeasurementReport(CNewView& view, CVovurDoc& document) {
    frame::ReportJob job;
    job.title = kReportTitle;
    job.templatePath = VELLORAN_REPORT_TEMPLATE;
    job.imageFormats = Formats();
    // Captures the document by reference, so the job must not be run after the document is gone.
    job.fillTables = [&document](std::vector<CChannelReportData*>& records, std::string& why) {
        return FillTables(document, records, why);
    };
    frame::RunMeasurementReport(view, document.channels, job, view.window());
}

bool WriteProbeReport(CVovurDoc& document, const std::string& path, std::string& why) {
    std::vector<std::unique_ptr<CChannelReportData>> owned;
    // Uses the document's own channel iterator and leaves it moved, so this must not be called
    // from inside another loop over it.
    document.channels.ResetIterator();
    while (document.channels.MoveNext()) {
        owned.push_back(std::make_unique<CChannelReportData>());
        owned.back()->channelNumber = document.channels.GetCurrentNumber();
    }
    // Plain pointers into owned, which must live until the report is generated.
    std::vector<CChannelReportData*> records;
    for (auto& record : owned)
        records.push_back(record.get());
    // Must precede the front() calls, which are undefined on an empty vector.
    if (records.empty()) {
        why = "the document has no channel";
        return false;
    }
    // The path, file type and unit are set on the first record only; the others carry just their
    // channel number and settings.
    records.front()->reportPath = path;
    records.front()->fileType = ".pdf";
    records.front()->frequencyUnit = "GHz";
    if (!FillTables(document, records, why))
        return false;
    CReportSettings settings;
    settings.title = kReportTitle;
    const velloran::report::ReportOutcome outcome =
        velloran::report::GenerateReportByChannel(settings, records, {}, Formats());
    why = outcome.error;
    return outcome.written;
}

} // namespace vovur
