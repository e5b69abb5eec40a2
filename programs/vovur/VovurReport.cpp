#include "programs/vovur/VovurReport.h"

// The document's header comes before any Qt header: it has a member named like a Qt macro.
#include "app/reportview/ReportContent.h"
#include "chart/report/ui/QtLogoSource.h"
#include "chart/report/ui/ReportGenDlg.h"
#include "chart/view/NewView.h"
#include "methods/probe/document/VovurDoc.h"
#include "methods/probe/document/VovurReportSettings.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace vovur {

namespace {

constexpr const char* kReportTitle = "Q7360R Vovur Report";

// The page template: installed beside the program, else the build tree's.
std::filesystem::path ReportTemplate() {
    const std::filesystem::path installed =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
        "share" / "velloran" / "HTML_Word_Template" /
        std::filesystem::path(VELLORAN_REPORT_TEMPLATE).filename();
    std::error_code ec;
    if (std::filesystem::exists(installed, ec))
        return installed;
    return VELLORAN_REPORT_TEMPLATE;
}

const std::vector<int>& Formats() {
    static const std::vector<int> formats(std::begin(report::kReportFormats),
                                          std::end(report::kReportFormats));
    return formats;
}

// The settings tables; false with why when a channel's types are outside their ranges.
bool FillTables(const CVovurDoc& doc, std::vector<CChannelReportData*>& records, std::string& why) {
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
    QWidget* parent = view.window();
    CReportGenDlg dialog(kReportTitle, &view.GetReportSettings(), &records, parent);
    std::string why;
    if (dialog.exec() == QDialog::Accepted && !records.empty()) {
        if (!FillTables(document, records, why)) {
            QMessageBox::critical(parent, QStringLiteral("Measurement Report"),
                                  QString::fromStdString(why));
        } else {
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
                    : velloran::report::GenerateReportByChannel(settings, records, writers,
                                                                Formats());
            if (!outcome.warning.empty())
                QMessageBox::warning(parent, QStringLiteral("Measurement Report"),
                                     QString::fromStdString(outcome.warning));
            const bool word = records.front()->fileType == ".html";
            if (!outcome.written && !outcome.error.empty() && !word)
                QMessageBox::critical(parent, QStringLiteral("Measurement Report"),
                                      QString::fromStdString(outcome.error));
        }
    }
    // Records of channels that are gone are dropped; the list goes back into the map.
    stored.clear();
    for (auto& record : owned) {
        const int number = record->channelNumber;
        stored[number] = std::move(record);
    }
}

bool WriteProbeReport(CVovurDoc& document, const std::string& path, std::string& why) {
    std::vector<std::unique_ptr<CChannelReportData>> owned;
    document.channels.ResetIterator();
    while (document.channels.MoveNext()) {
        owned.push_back(std::make_unique<CChannelReportData>());
        owned.back()->channelNumber = document.channels.GetCurrentNumber();
    }
    std::vector<CChannelReportData*> records;
    for (auto& record : owned)
        records.push_back(record.get());
    if (records.empty()) {
        why = "the document has no channel";
        return false;
    }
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
