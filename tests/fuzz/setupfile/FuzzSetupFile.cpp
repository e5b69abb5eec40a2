// Feeds arbitrary bytes to the setup-file reader, as a compound file or a bare archive, with a
// chart document as the view. A load either succeeds or throws; one that throws leaves the
// document and its charts exactly as they were (its saved archive is unchanged); one that
// succeeds has read every section, the charts included (never reset in their place), so that
// its re-save keeps them all; and no input makes the reader allocate beyond what the input
// could hold.

#include "app/document/TamrixDoc.h"
#include "app/setupfile/ChartDocumentArchive.h"
#include "app/setupfile/SetupFiles.h"
#include "chart/document/ChartDocument.h"
#include "chart/limit/LimitTestMgr.h"
#include "model/command/CommandHistory.h"
#include "platform/ui/core/RegistryProfile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The charts' section through a chart document; a reset is counted: one while a file's own
// section is read is the loss this target looks for (an older file's rebuild goes past it).
class WatchedCharts : public SetupViewArchive {
public:
    explicit WatchedCharts(CChartDocument& charts) : inner(charts) {}
    bool HasView() const override { return true; }
    void Serialize(CArchive& ar) override { inner.Serialize(ar); }
    void ResetView() override {
        ++resets;
        inner.ResetView();
    }
    void ConvertLegacyTraces(CTamrixDoc& document) override { inner.ConvertLegacyTraces(document); }
    int resets = 0;

private:
    setupfile::ChartDocumentArchive inner;
};

struct Environment {
    Environment()
        : folder(std::filesystem::temp_directory_path() /
                 ("velloran-fuzz-setup-" + std::to_string(::getpid()))),
          store((std::filesystem::create_directories(folder), folder / "registry.txt")),
          profile(velloran::registry::Profile("Corvane\\Velloran", "Vudo", store)),
          doc(profile, store, headless), view(charts) {
        doc.SetDocumentsFolder(folder);
        setupfile::Install(doc, &view);
        // The process-wide registries the charts fill are made here, before this object is
        // whole, so that they outlive the charts at exit.
        GetCommandHistory();
        GetLimitTestMgr();
        charts.ResetView();
    }
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    NoDocumentHost headless;
    CTamrixDoc doc;
    CChartDocument charts;
    WatchedCharts view;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Environment env;
    CTamrixDoc& doc = env.doc;
    SetupViewArchive* view = &env.view;
    const std::string before = setupfile::SaveArchive(doc, view);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    env.view.resets = 0;
    bool loaded = false;
    try {
        setupfile::LoadBytes(doc, bytes, view);
        loaded = true;
    } catch (...) {
    }
    if (!loaded && setupfile::SaveArchive(doc, view) != before)
        std::abort(); // a failed load changed the document or its charts
    if (loaded) {
        if (env.view.resets != 0)
            std::abort(); // accepted with its charts dropped: the next save would lose them
        // What was loaded saves and loads again to the same archive.
        const std::string saved = setupfile::SaveArchive(doc, view);
        setupfile::LoadBytes(doc, saved, view);
        if (env.view.resets != 0 || setupfile::SaveArchive(doc, view) != saved)
            std::abort();
        doc.ResetDocument();
    }
    doc.showLoadMessages = true;
    return 0;
}
