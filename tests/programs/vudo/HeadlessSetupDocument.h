#pragma once
// vudo's document without a window, with its charts and setup-file code installed, on a
// settings store of its own in a temporary file that goes with it: what the small test tools
// that read and write vudo's setup files (vudo-setup-sets, vudo-limit-setup) work on, as
// velloran-files does.

#include "app/document/TamrixDoc.h"
#include "app/setupfile/ChartDocumentArchive.h"
#include "app/setupfile/SetupFiles.h"
#include "chart/document/ChartDocument.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vudotest {

class HeadlessSetupDocument {
public:
    explicit HeadlessSetupDocument(const std::string& tool)
        : file_{std::filesystem::temp_directory_path() /
                (tool + "-" + std::to_string(getpid()) + ".store")},
          store_(file_.path),
          profile_(velloran::registry::Profile("Corvane\\Velloran", "Vudo", store_)),
          doc(profile_, store_, headless_), view_(charts) {
        setupfile::Install(doc, &view_);
    }

private:
    // Removed once everything after it, the store last, has gone.
    struct StoreFile {
        std::filesystem::path path;
        ~StoreFile() {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    } file_;
    velloran::registry::Store store_;
    velloran::ui::RegistryProfile profile_;
    NoDocumentHost headless_;

public:
    CTamrixDoc doc;
    CChartDocument charts;

private:
    setupfile::ChartDocumentArchive view_;
};

} // namespace vudotest
