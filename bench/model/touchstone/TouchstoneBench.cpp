// Reading and writing a two-port Touchstone file of 100,001 points.

#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPoints = 100001;

CSnPData* MakeSet() {
    auto* set = new CSnPData();
    const char* names[] = {"S11", "S21", "S12", "S22"};
    CSParameter* p[4];
    for (int n = 0; n < 4; ++n)
        p[n] = new CSParameter(names[n]);
    for (int k = 0; k < kPoints; ++k) {
        set->Add(1e9 + 1e5 * k);
        for (int n = 0; n < 4; ++n) {
            const double a = 0.001 * k + n;
            p[n]->values.Add(CComplex(0.5 * std::cos(a), -0.5 * std::sin(a)));
        }
    }
    for (CSParameter* q : p)
        set->Add(q);
    return set;
}

struct Files {
    std::filesystem::path dir;
    std::filesystem::path s2p;
    Files() {
        dir = std::filesystem::temp_directory_path() /
              ("velloran-bench-ts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        s2p = dir / "big.s2p";
        std::unique_ptr<CSnPData> set(MakeSet());
        TSFileHeader h;
        h.dataFormat = 2;
        h.frequencyUnit = "GHz";
        h.instrumentId = "bench";
        TSParser(2).Write(s2p, h, *set);
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& Shared() {
    static Files files;
    return files;
}

void BM_ReadTwoPort(benchmark::State& state) {
    const auto& path = Shared().s2p; // made before the timing starts
    for (auto _ : state) {
        CSnPData set;
        TSParser(2).Read(path, set);
        benchmark::DoNotOptimize(set.GetData());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ReadTwoPort)->Unit(benchmark::kMillisecond);

void BM_WriteTwoPort(benchmark::State& state) {
    Shared();
    std::unique_ptr<CSnPData> set(MakeSet());
    TSFileHeader h;
    h.dataFormat = 2;
    h.frequencyUnit = "GHz";
    const auto path = Shared().dir / "written.s2p";
    for (auto _ : state)
        TSParser(2).Write(path, h, *set);
}
BENCHMARK(BM_WriteTwoPort)->Unit(benchmark::kMillisecond);

void BM_ReadTwoPortVersion2(benchmark::State& state) {
    Shared();
    const auto path = Shared().dir / "big.ts";
    if (!std::filesystem::exists(path)) {
        std::string text = "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n"
                           "[Two-Port Data Order] 21_12\n[Number of Frequencies] " +
                           std::to_string(kPoints) + "\n[Network Data]\n";
        // The same numbers as the version 1 file, after its header.
        std::ifstream in(Shared().s2p, std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '!' && line[0] != '#')
                text += line + "\n";
        text += "[End]\n";
        std::ofstream(path, std::ios::binary) << text;
    }
    for (auto _ : state) {
        CSnPData set;
        TS2Parser().Read(path, set);
        benchmark::DoNotOptimize(set.GetData());
    }
}
BENCHMARK(BM_ReadTwoPortVersion2)->Unit(benchmark::kMillisecond);

} // namespace
