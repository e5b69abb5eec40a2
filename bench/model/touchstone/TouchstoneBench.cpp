// Reading and writing a two-port Touchstone file of 100,001 points. The 1.x read of each
// number format runs beside a plain std::from_chars parse of the same file, its yardstick.

#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/text/TextFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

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

// The set's values as the writer's caller hands them over: pairs in the number format.
CSnPData* InFormat(const CSnPData& set, int format) {
    auto* out = new CSnPData();
    for (int k = 0; k < set.GetSize(); ++k)
        out->Add(set[k]);
    for (const auto& [name, p] : set.GetParameters()) {
        auto* q = new CSParameter(name);
        for (const CComplex& z : p->values)
            q->values.Add(format == 0 ? ComplexToMagDeg(z) : format == 1 ? ComplexToDbDeg(z) : z);
        out->Add(q);
    }
    return out;
}

struct Files {
    std::filesystem::path dir;
    std::filesystem::path s2p;         // RI
    std::filesystem::path byFormat[3]; // MA, DB, RI
    Files() {
        dir = std::filesystem::temp_directory_path() /
              ("velloran-bench-ts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::unique_ptr<CSnPData> set(MakeSet());
        for (int format : {0, 1, 2}) {
            byFormat[format] = dir / ("big-" + std::to_string(format) + ".s2p");
            std::unique_ptr<CSnPData> pairs(InFormat(*set, format));
            TSFileHeader h;
            h.dataFormat = format;
            h.frequencyUnit = "GHz";
            h.instrumentId = "bench";
            TSParser(2).Write(byFormat[format], h, *pairs);
        }
        s2p = byFormat[2];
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

const char* const kFormatNames[] = {"MA", "DB", "RI"};

// The 1.x reader on the file of one number format (0 MA, 1 DB, 2 RI).
void BM_ReadTwoPortFormat(benchmark::State& state) {
    const auto& path = Shared().byFormat[state.range(0)];
    for (auto _ : state) {
        CSnPData set;
        TSParser(2).Read(path, set);
        benchmark::DoNotOptimize(set.GetData());
    }
    state.SetLabel(kFormatNames[state.range(0)]);
}
BENCHMARK(BM_ReadTwoPortFormat)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The yardstick: the same file read and every number of its data lines parsed by
// std::from_chars into one array, nothing checked or converted.
void BM_FromCharsPeer(benchmark::State& state) {
    const auto& path = Shared().byFormat[state.range(0)];
    for (auto _ : state) {
        const std::string text = velloran::text::ReadFileBytes(path);
        std::vector<double> numbers;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char* eol = std::find(p, end, '\n');
            if (*p != '!' && *p != '#') {
                while (p < eol) {
                    while (p < eol && (*p == ' ' || *p == '\t' || *p == '\r'))
                        ++p;
                    if (p == eol)
                        break;
                    double v = 0;
                    const auto r = std::from_chars(p, eol, v);
                    numbers.push_back(v);
                    p = r.ptr == p ? p + 1 : r.ptr;
                }
            }
            p = eol == end ? end : eol + 1;
        }
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetLabel(kFormatNames[state.range(0)]);
}
BENCHMARK(BM_FromCharsPeer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
