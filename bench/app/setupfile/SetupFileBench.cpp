// Setup files of 16 channels of 16,001 points each, saved as a .tst compound file (through
// a temporary file, flushed to disk, and a rename) and opened again: /0 each channel measured
// (four S-parameters, two result arrays, the frequency list: 27 MB), /1 measured and
// calibrated (also the four working arrays and twelve error terms: 93 MB). And the CSV
// export of a channel of 100,001 points.

#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupFiles.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/file/AtomicFile.h"
#include "platform/ui/core/RegistryProfile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace {

struct Fixture {
    Fixture()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-setup-bench-" + std::to_string(std::random_device{}()))),
          store((std::filesystem::create_directories(dir), dir / "registry.txt")),
          profile(velloran::registry::Profile("Corvane\\Velloran", "Vudo", store)),
          doc(profile, store) {
        setupfile::Install(doc);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // full: every channel measured and calibrated (22 arrays); otherwise measured only (the
    // four S-parameters and the two result arrays).
    void Fill(int channels, int points, bool full) {
        while (doc.channels.GetChannelCount() < channels)
            doc.channels.AddChannel();
        for (int n = 1; n <= channels; ++n) {
            CLine& line = *doc.channels.GetChannel(n);
            line.SetNumPoints(points);
            line.SetStartFrequency(1e9);
            line.SetStopFrequency(18e9);
            line.BuildFrequencyList();
            std::vector<CData*> arrays;
            for (CData* a : line.measured.All())
                arrays.push_back(a);
            if (full) {
                for (CData* a : line.working.All())
                    arrays.push_back(a);
                for (CData& a : line.calibration.errorTerms)
                    arrays.push_back(&a);
            }
            arrays.push_back(&line.results.resultA);
            arrays.push_back(&line.results.resultB);
            for (CData* a : arrays) {
                a->SetSize(points);
                for (int i = 0; i < points; ++i)
                    (*a)[i] = CComplex{0.5 + 1e-6 * i, -0.25 + 1e-7 * n};
            }
        }
    }
    std::filesystem::path dir;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    CTamrixDoc doc;
};

void BM_SaveSetupFile(benchmark::State& state) {
    Fixture f;
    f.Fill(16, 16001, state.range(0) != 0);
    const std::string path = (f.dir / "bench.tst").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.OnSaveDocument(path));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveSetupFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadSetupFile(benchmark::State& state) {
    Fixture f;
    f.Fill(16, 16001, state.range(0) != 0);
    const std::string path = (f.dir / "bench.tst").string();
    f.doc.OnSaveDocument(path);
    Fixture target;
    for (auto _ : state)
        benchmark::DoNotOptimize(target.doc.OnOpenDocument(path));
    if (target.doc.channels.GetChannelCount() != 16)
        state.SkipWithError("the file did not load");
}
BENCHMARK(BM_LoadSetupFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CsvExport(benchmark::State& state) {
    Fixture f;
    const int points = static_cast<int>(state.range(0));
    std::vector<double> frequencies;
    std::vector<CComplex> e, u;
    for (int i = 0; i < points; ++i) {
        frequencies.push_back(1e9 + 1e4 * i);
        e.push_back({2.0 + 1e-6 * i, 0.01});
        u.push_back({1.0, 1e-4 * i});
    }
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0));
    c.SetFrequencies(frequencies);
    c.SetData(CDataContainer::kPermittivityKey, e);
    c.SetData(CDataContainer::kPermeabilityKey, u);
    datafiles::DataFileCommands commands(datafiles::DataFileContext{&f.doc});
    datafiles::SaveDataOptions options;
    options.unit = "GHz";
    const std::filesystem::path path = f.dir / "bench.csv";
    for (auto _ : state) {
        const std::string csv = datafiles::FormatCsv(commands.Context(), options);
        benchmark::DoNotOptimize(velloran::file::writeFileAtomically(path, csv));
    }
    GetActiveMeasMgr()->RemoveAll();
}
BENCHMARK(BM_CsvExport)->Arg(100001)->Unit(benchmark::kMillisecond);

} // namespace
