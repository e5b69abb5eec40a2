/*
 * Runs the measurement report from the options dialog to the written file. RunMeasurementReport
 * takes the channels' records out of the view's map, lets the dialog edit them and the settings,
 * has the application fill its tables, generates the report, and puts the records back.
 * ReportTemplate picks the template file for the word-processor writer.
 */
#include "app/frame/ui/FrameReport.h"

#include "app/reportview/ReportContent.h"
#include "chart/report/ui/QtLogoSource.h"
#include "chart/report/ui/ReportGenDlg.h"
#include "chart/view/NewView.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <memory>

namespace frame {

std::filesystem::path ReportTemplate(const std::filesystem::path& buildTemplate) {
    // With the program in /opt/x/bin and a template named a.html this gives
    // /opt/x/bin/../share/velloran/HTML_Word_Template/a.html.
    const std::filesystem::path installed =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
        "share" / "velloran" / "HTML_Word_Template" / buildTemplate.filename();
    // With an error code exists() does not throw; a path that cannot be examined counts as missing
    // and the build tree's template is used.
    std::error_code ec;
    if (std::filesystem::exists(installed, ec))
        return installed;
    return buildTemplate;
}

void RunMeasurementReport(CNewView& view, const std::vector<int>& channels, const ReportJob& job,
                          QWidget* parent) {
    auto& stored = view.GetReportRecords();
    // The records move into a list in the channel manager's order; a new channel gets an
    // empty record.
    std::vector<std::unique_ptr<CChannelReportData>> owned;
    for (const int number : channels) {
        const auto it = stored.find(number);
        if (it != stored.end()) {
            // From here until the loop at the end only this list owns the records. A return in
            // between would lose what the operator entered.
            owned.push_back(std::move(it->second));
            stored.erase(it);
        } else {
            owned.push_back(std::make_unique<CChannelReportData>());
            owned.back()->channelNumber = number;
        }
    }
    // Borrowed pointers for the dialog and the generators; owned must outlive their use.
    std::vector<CChannelReportData*> records;
    for (auto& record : owned)
        records.push_back(record.get());

    CReportGenDlg dialog(job.title, &view.GetReportSettings(), &records, parent);
    std::string why;
    // With no channels the dialog still opens, but nothing is generated, and records.front() below
    // can rely on there being a record.
    if (dialog.exec() == QDialog::Accepted && !records.empty()) {
        if (job.fillTables && !job.fillTables(records, why)) {
            QMessageBox::critical(parent, QStringLiteral("Measurement Report"),
                                  QString::fromStdString(why));
        } else {
            velloran::report::QtLogoSource logos;
            velloran::report::ReportWriters writers;
            writers.pdf.logo = &logos;
            writers.word.templatePath = ReportTemplate(job.templatePath);
            writers.word.documentsFolder =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
            // The same object the dialog was given, read after it closed, so the operator's
            // choices are in it.
            const CReportSettings& settings = view.GetReportSettings();
            const velloran::report::ReportOutcome outcome =
                settings.organisation == 1
                    ? velloran::report::GenerateReportByPlot(view, settings, records, writers)
                    : velloran::report::GenerateReportByChannel(settings, records, writers,
                                                                job.imageFormats);
            if (!outcome.warning.empty())
                QMessageBox::warning(parent, QStringLiteral("Measurement Report"),
                                     QString::fromStdString(outcome.warning));
            // The word-processor path tells the operator of its own failures.
            const bool word = records.front()->fileType == ".html";
            // Shown only if nothing was written, there is a text to show and the first record's
            // file type is not ".html".
            if (!outcome.written && !outcome.error.empty() && !word)
                QMessageBox::critical(parent, QStringLiteral("Measurement Report"),
                                      QString::fromStdString(outcome.error));
        }
    }
    // Records of channels that are gone are dropped; the list goes back into the map.
    stored.clear();
    for (auto& record : owned) {
        // Read before the move, which leaves record null. The loop also runs after Cancel, so the
        // records return to the view either way.
        const int number = record->channelNumber;
        stored[number] = std::move(record);
    }
}

} // namespace frame
