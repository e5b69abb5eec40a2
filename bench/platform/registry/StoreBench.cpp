#include "platform/registry/Store.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace velloran::registry;

namespace {

// A store of `values` DWORDs in one key, in a fresh folder.
struct BenchStore {
    explicit BenchStore(int values) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vbench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        store = Store(dir / "registry.txt");
        store.update([&](Hive& h) {
            for (int i = 0; i < values; ++i)
                h.set("Software\\Corvane\\Velloran\\Bench", "Value" + std::to_string(i),
                      Value::ofDword(static_cast<std::uint32_t>(i)));
            return Status::Ok;
        });
    }
    ~BenchStore() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    Store store{""};
};

void ReadOneValue(benchmark::State& state) {
    BenchStore b(static_cast<int>(state.range(0)));
    std::uint32_t v = 0;
    for (auto _ : state) {
        b.store.getDword("Software\\Corvane\\Velloran\\Bench", "Value0", v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(ReadOneValue)->Arg(10)->Arg(200)->Arg(2000);

void WriteOneValue(benchmark::State& state) {
    BenchStore b(static_cast<int>(state.range(0)));
    std::uint32_t n = 0;
    for (auto _ : state)
        b.store.setDword("Software\\Corvane\\Velloran\\Bench", "Value0", ++n);
}
BENCHMARK(WriteOneValue)->Arg(10)->Arg(200)->Arg(2000);

} // namespace
