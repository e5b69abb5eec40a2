#pragma once
// An arch document without windows for the fuzzer and its corpus: a settings store and
// documents folder of its own in a scratch folder, and a real chart document as its view.

#include "chart/document/ChartDocument.h"
#include "methods/arch/document/ArchDocument.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace archfuzz {

struct ChartHost : NoArchDocumentHost {
    CChartDocument charts;
    bool HasView() const override { return true; }
    void ResetView() override { charts.ResetView(); }
    void SerializeView(CArchive& ar) override { charts.Serialize(ar); }
};

struct Document {
    explicit Document(const std::string& name)
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-" + name + "-" + std::to_string(::getpid()))),
          store((std::filesystem::create_directories(dir), dir / "registry.txt")),
          profile(velloran::registry::Profile("Corvane\\Velloran", "Dera Reflectivity Method",
                                              store)),
          doc(std::make_unique<CArchDoc>(profile, store, &host)) {
        doc->SetDocumentsFolder(dir / "Documents");
    }
    ~Document() {
        doc.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    ChartHost host;
    std::unique_ptr<CArchDoc> doc;
};

} // namespace archfuzz
