// The update rules run for every menu item before its menu opens and for every tool-bar
// button whenever the application goes idle; the operator-locked ones read the profile.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/RegistryProfile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace {

// Times how long the command router takes to answer update queries against one document, first for
// a tool bar's worth of command ids and then for a single id. Each benchmark builds its own
// Fixture before its timed loop, so setting up the folder, the registry store and the document is
// not measured. The fixture makes the document a target of the router, and the loops then do
// nothing but query.
struct Fixture {
    // The random suffix gives runs at the same time separate folders. The comma expression creates
    // the folder before the store is given a path inside it.
    Fixture()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-doc-bench-" + std::to_string(std::random_device{}()))),
          store((std::filesystem::create_directories(dir), dir / "registry.txt")),
          profile(velloran::registry::Profile("Corvane\\Velloran", "Vudo", store)),
          doc(profile, store, headless) {
        profile.WriteInt("Preferences", "OperatorMode", 1);
        // The router is declared after the document, so it is destroyed first and does not outlive
        // its target.
        router.AddTarget(&doc);
    }
    ~Fixture() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Members are built in this order, whatever the initializer list says: the store needs dir,
    // the profile needs the store, and doc needs the profile, store and headless host.
    std::filesystem::path dir;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    NoDocumentHost headless;
    CTamrixDoc doc;
    velloran::ui::CommandRouter router;
};

// The tool bar's 32 buttons, as the idle step updates them.
void BM_ToolBarUpdate(benchmark::State& state) {
    Fixture f;
    using namespace vudo_cmd;
    const velloran::ui::CommandId buttons[] = {57601,
                                               kOpenDataFile,
                                               57603,
                                               kSaveDataFile,
                                               57634,
                                               57607,
                                               kChannels,
                                               kDefineMeasurement,
                                               kTriggerMeasurement,
                                               kRecalculate,
                                               32952,
                                               32953,
                                               32954,
                                               32955,
                                               32956,
                                               32957,
                                               32968,
                                               32959,
                                               33143,
                                               33144,
                                               33145,
                                               33146,
                                               33147,
                                               33148,
                                               33149,
                                               33153,
                                               33151,
                                               33152,
                                               kAutoscale,
                                               kSetVerticalScale,
                                               kSetHorizontalScale,
                                               kDataToMemory};
    for (auto _ : state) {
        for (auto id : buttons) {
            // DoNotOptimize keeps the compiler from dropping a query whose answer is not used.
            benchmark::DoNotOptimize(f.router.Query(id));
        }
    }
    // Counts single rules, not passes: 1,000 iterations over 32 buttons make 32,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(buttons)));
}
BENCHMARK(BM_ToolBarUpdate);

// One operator-locked rule: a profile read.
void BM_OperatorLockedRule(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.router.Query(vudo_cmd::kAutoscale));
    }
}
BENCHMARK(BM_OperatorLockedRule);

} // namespace
