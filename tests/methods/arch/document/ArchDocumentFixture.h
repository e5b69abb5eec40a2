#pragma once
// The arch document under test: a settings store and documents folder of its own in a scratch
// folder, a scripted operator, and a host whose chart view is a real chart document without a
// window, counting what the document asked of it.

#include "chart/document/ChartDocument.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/arch/document/ArchDocument.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/app/frame/ChoosingHost.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace archdoctest {

struct ChartHost : frametest::ChoosingHost<NoArchDocumentHost> {
    CChartDocument charts;
    datafiles::DataFileDialogs* dialogs = nullptr; // the preset ones when null
    std::vector<int> refreshed, shown;
    int resets = 0, teRules = 0;
    bool HasView() const override { return true; }
    void ResetView() override {
        ++resets;
        charts.ResetView();
    }
    void SerializeView(CArchive& ar) override { charts.Serialize(ar); }
    void RefreshChannelTraces(int channel) override { refreshed.push_back(channel); }
    void ShowChannelResults(int channel, bool) override { shown.push_back(channel); }
    void ShowTeOnActiveChart() override { ++teRules; }
    CChartDocument* Charts() override { return &charts; }
    datafiles::DataFileDialogs& DataFileDialogs() override {
        return dialogs != nullptr ? *dialogs : NoArchDocumentHost::DataFileDialogs();
    }
};

inline std::filesystem::path ScratchFolder() {
    std::random_device rd;
    auto d = std::filesystem::temp_directory_path() /
             ("velloran-arch-doc-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(d);
    return d;
}

class DocumentFixture {
public:
    DocumentFixture()
        : dir(ScratchFolder()), store(dir / "registry.txt"),
          profile(
              velloran::registry::Profile("Corvane\\Velloran", "Dera Reflectivity Method", store)),
          useOp(op) {
        doc = std::make_unique<CArchDoc>(profile, store, &host);
        doc->SetDocumentsFolder(dir / "Documents");
    }
    ~DocumentFixture() {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The fake analyzer connected and lent to the active channel.
    void Connect(const std::string& identification) {
        meas = velloran::instruments::FakeMeas::create();
        meas->setIdentification(identification);
        meas->AddRef();
        doc->instrument = meas.get();
        doc->channels.GetActiveChannel()->SetInstrument(meas.get());
    }

    std::filesystem::path dir;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator useOp;
    ChartHost host;
    velloran::com::ComPtr<velloran::instruments::FakeMeas> meas;
    std::unique_ptr<CArchDoc> doc;
};

} // namespace archdoctest
