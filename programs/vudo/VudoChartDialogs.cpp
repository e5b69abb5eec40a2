// The chart view's dialogs that need the document: the "Scale" sheet of the active chart and
// the measurement report over the channels' records.

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/document/TamrixDoc.h"
#include "app/reportview/ReportContent.h"
#include "chart/report/ui/QtLogoSource.h"
#include "chart/report/ui/ReportGenDlg.h"
#include "chart/scale/ui/ScaleSheet.h"
#include "chart/view/NewView.h"
#include "programs/vudo/VudoChartView.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <filesystem>

namespace vudo {

namespace {
constexpr const char* kReportTitle = "Q7360R Permivo Report";

// The page template: installed beside the program, else the build tree's.
std::filesystem::path ReportTemplate() {
    const std::filesystem::path installed =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
        "share" / "velloran" / "HTML_Word_Template" / "TransmissionLineTemplate.docx";
    std::error_code ec;
    if (std::filesystem::exists(installed, ec))
        return installed;
    return VELLORAN_REPORT_TEMPLATE;
}
} // namespace

bool AutoscaleActiveChart(CNewView& view) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return false;
    chart->Autoscale();
    view.update();
    return true;
}

bool DefaultScaleActiveChart(CNewView& view) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return false;
    chart->SetDefaultScales();
    view.update();
    return true;
}

bool RunScaleSheet(CNewView& view, CTamrixDoc& document, QWidget* parent) {
    CPlotModel* chart = view.GetActivePlot();
    if (chart == nullptr)
        return false;
    const bool ok = CScaleSheet::Run(*chart, document.scaleSheetPage, parent);
    if (ok)
        view.update();
    return ok;
}

void RunMeasurementReport(CNewView& view, CTamrixDoc& document, QWidget* parent) {
    auto& stored = view.GetReportRecords();
    // The records move into a list in the channel manager's order; a new channel gets an
    // empty record.
    std::vector<std::unique_ptr<CChannelReportData>> owned;
    for (int number = 1; number <= document.channels.GetSlotCount(); ++number) {
        if (document.channels.GetChannel(number) == nullptr)
            continue;
        const auto it = stored.find(number);
        if (it != stored.end()) {
            owned.push_back(std::move(it->second));
            stored.erase(it);
        } else {
            owned.push_back(std::make_unique<CChannelReportData>());
            owned.back()->channelNumber = number;
        }
    }
    std::vector<CChannelReportData*> records;
    for (auto& record : owned)
        records.push_back(record.get());

    CReportGenDlg dialog(kReportTitle, &view.GetReportSettings(), &records, parent);
    if (dialog.exec() == QDialog::Accepted && !records.empty()) {
        velloran::report::FillChannelTables(document, records);
        velloran::report::QtLogoSource logos;
        velloran::report::ReportWriters writers;
        writers.pdf.logo = &logos;
        writers.word.templatePath = ReportTemplate();
        writers.word.documentsFolder =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        const CReportSettings& settings = view.GetReportSettings();
        const velloran::report::ReportOutcome outcome =
            settings.organisation == 1
                ? velloran::report::GenerateReportByPlot(view, settings, records, writers)
                : velloran::report::GenerateReportByChannel(settings, records, writers);
        if (!outcome.warning.empty())
            QMessageBox::warning(parent, QStringLiteral("Measurement Report"),
                                 QString::fromStdString(outcome.warning));
        // The word-processor path tells the operator of its own failures.
        const bool word = records.front()->fileType == ".html";
        if (!outcome.written && !outcome.error.empty() && !word)
            QMessageBox::critical(parent, QStringLiteral("Measurement Report"),
                                  QString::fromStdString(outcome.error));
    }
    // Records of channels that are gone are dropped; the list goes back into the map.
    stored.clear();
    for (auto& record : owned) {
        const int number = record->channelNumber;
        stored[number] = std::move(record);
    }
}

} // namespace vudo
