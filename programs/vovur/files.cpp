// vovur-files <setup file> <folder>: opens a probe setup file without a window and writes
// what a finished measurement leaves: the setup file again, the active channel's ".prn", the
// CSV of every channel's results and the PDF report of every channel, into the folder, each
// path on a line of its own.

#include "chart/document/ChartDocument.h"
#include "methods/probe/document/VovurDoc.h"
#include "methods/probe/document/VovurSetupFile.h"
#include "platform/operator/HeadlessOperator.h"
#include "platform/process/Usage.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vovur/VovurReport.h"

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

// The charts of the file, without a window.
class FilesHost : public NoVovurDocHost {
public:
    CChartDocument* Charts() override { return &charts; }
    bool HasView() const override { return true; }
    void ResetView() override { charts.ResetView(); }
    CChartDocument charts;
};

// Messages go to standard error; nothing waits for an answer.
class ConsoleOperator : public velloran::op::HeadlessOperator {
public:
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        std::cerr << caption << ": " << text << "\n";
        return HeadlessOperator::MessageBox(text, caption, style);
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* const usage = "usage: vovur-files <setup file> <folder>";
    if (argc == 2) {
        if (const auto answered =
                velloran::process::AnswerHelpOrVersion(std::cout, "vovur-files", argv[1], usage))
            return *answered;
    }
    if (argc != 3) {
        std::cerr << usage << "\n";
        return velloran::process::kUsageStatus;
    }
    namespace fs = std::filesystem;
    namespace reg = velloran::registry;
    // The report's pictures are drawn off screen.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ConsoleOperator console;
    velloran::op::ScopedOperator use(console);
    // A settings store of its own: nothing of the user's settings is read or changed.
    const fs::path storeFile =
        fs::temp_directory_path() / ("vovur-files-" + std::to_string(getpid()) + ".store");
    int status = 0;
    {
        reg::Store store(storeFile);
        velloran::ui::RegistryProfile profile(reg::Profile("Corvane\\Velloran", "Vovur", store));
        FilesHost host;
        host.charts.OnInitialUpdate();
        CVovurDoc doc(profile, store, &host);
        doc.showLoadMessages = false;
        const fs::path folder = argv[2];
        const std::string stem = fs::path(argv[1]).stem().string();
        if (!doc.OnOpenDocument(argv[1])) {
            std::cerr << "vovur-files: " << argv[1] << " could not be read\n";
            status = 1;
        } else {
            const fs::path setup = folder / (stem + ".prb");
            const fs::path prn = folder / (stem + ".prn");
            const fs::path csv = folder / (stem + ".csv");
            const fs::path pdf = folder / (stem + ".pdf");
            std::string why;
            if (fs::absolute(setup) == fs::absolute(argv[1]) ||
                vovur::setup::SaveFile(doc, setup.string()))
                std::cout << setup.string() << "\n";
            else
                status = 1;
            if (doc.WriteProbeDataFile(prn.string()))
                std::cout << prn.string() << "\n";
            else
                status = 1;
            if (doc.WriteProbeCsvFile(csv.string(), 0, "GHz"))
                std::cout << csv.string() << "\n";
            else
                status = 1;
            if (vovur::WriteProbeReport(doc, pdf.string(), why)) {
                std::cout << pdf.string() << "\n";
            } else {
                std::cerr << "vovur-files: the report was not written: " << why << "\n";
                status = 1;
            }
        }
    }
    std::error_code ignored;
    fs::remove(storeFile, ignored);
    return status;
}
