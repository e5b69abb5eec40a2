// velloran-files <setup file> <folder>: opens a transmission-line setup file without a window
// and writes what a finished measurement leaves: the whole setup file again (its charts read
// into and written from the chart document), the CSV of every channel's results, the active
// channel's S-parameters as Touchstone and the PDF report of every channel, into the folder.
#include "app/datafiles/MeasurementFiles.h"
#include "app/document/TamrixDoc.h"
#include "app/reportview/ReportContent.h"
#include "app/setupfile/ChartDocumentArchive.h"
#include "app/setupfile/SetupFiles.h"
#include "chart/document/ChartDocument.h"
#include "platform/process/Usage.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* const usage = "usage: velloran-files <setup file> <folder>";
    if (argc == 2) {
        if (const auto answered =
                velloran::process::AnswerHelpOrVersion(std::cout, "velloran-files", argv[1], usage))
            return *answered;
    }
    if (argc != 3) {
        std::cerr << usage << "\n";
        return velloran::process::kUsageStatus;
    }
    namespace fs = std::filesystem;
    namespace reg = velloran::registry;
    // The report's pictures are drawn off screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    // A settings store of its own: nothing of the user's settings is read or changed.
    const fs::path storeFile =
        fs::temp_directory_path() / ("velloran-files-" + std::to_string(getpid()) + ".store");
    int status = 0;
    {
        reg::Store store(storeFile);
        velloran::ui::RegistryProfile profile(reg::Profile("Corvane\\Velloran", "Vudo", store));
        NoDocumentHost headless;
        CTamrixDoc doc(profile, store, headless);
        CChartDocument charts;
        setupfile::ChartDocumentArchive view(charts);
        setupfile::Install(doc, &view);
        if (!doc.OnOpenDocument(argv[1])) {
            std::cerr << "velloran-files: cannot open " << argv[1] << "\n";
            status = 1;
        } else {
            datafiles::MeasurementFiles files =
                datafiles::WriteMeasurementFiles(doc, argv[2], "measurement", &view);
            for (const fs::path& p : {files.setup, files.csv, files.touchstone}) {
                if (!p.empty()) {
                    std::cout << p.string() << "\n";
                }
            }
            // The report of every channel, as the report by channel makes it.
            std::vector<std::unique_ptr<CChannelReportData>> owned;
            std::vector<CChannelReportData*> records;
            for (int n = 1; n <= 64; ++n) {
                if (doc.channels.GetChannel(n) != nullptr) {
                    owned.push_back(std::make_unique<CChannelReportData>());
                    owned.back()->channelNumber = n;
                    records.push_back(owned.back().get());
                }
            }
            if (!records.empty()) {
                const fs::path pdf = fs::path(argv[2]) / "measurement.pdf";
                records.front()->reportPath = pdf.string();
                records.front()->fileType = ".pdf";
                records.front()->frequencyUnit = "GHz";
                CReportSettings settings;
                settings.title = "Q7360R Permivo Report";
                velloran::report::FillChannelTables(doc, records);
                const velloran::report::ReportOutcome report =
                    velloran::report::GenerateReportByChannel(settings, records, {});
                if (report.written) {
                    std::cout << pdf.string() << "\n";
                } else {
                    files.errors.push_back("measurement.pdf: " + report.error);
                }
            }
            for (const std::string& e : files.errors) {
                std::cerr << "velloran-files: " << e << "\n";
                status = 1;
            }
        }
    }
    std::error_code ec;
    fs::remove(storeFile, ec);
    return status;
}
