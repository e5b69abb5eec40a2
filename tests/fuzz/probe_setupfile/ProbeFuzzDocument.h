#pragma once
// A probe document without windows for the fuzzer and its corpus: a settings store and
// documents folder of its own in a scratch folder, and a real chart document as its view.

#include "chart/document/ChartDocument.h"
#include "methods/probe/document/VovurDoc.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/Profile.h"
#include "tests/methods/probe/support/ChartsHost.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace probefuzz {

using probetest::ChartsHost;

struct Document {
    explicit Document(const std::string& name)
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-" + name + "-" + std::to_string(::getpid()))),
          doc(profile,
              velloran::registry::Store((std::filesystem::create_directories(dir), dir / "r.txt")),
              &host) {
        doc.SetDocumentsFolder(dir);
        host.charts.OnInitialUpdate();
    }
    ~Document() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
    velloran::ui::MemoryProfile profile;
    ChartsHost host;
    CVovurDoc doc;
};

} // namespace probefuzz
