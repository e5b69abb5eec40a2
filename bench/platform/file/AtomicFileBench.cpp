#include "platform/file/AtomicFile.h"
#include "platform/file/AtomicWriter.h"
#include "platform/file/StaleTemporaries.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct BenchFolder {
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vfbench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// One replace of a file of `range(0)` bytes: write, flush, rename, flush the folder.
void ReplaceFile(benchmark::State& state) {
    BenchFolder folder;
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        if (!velloran::file::writeFileAtomically(folder.dir / "out.dat", bytes).ok())
            state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReplaceFile)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Arg(1 << 24);

// The same replace written in pieces of 256 KB (an array of 16,001 points) through the
// streaming writer, beside the one-shot write above.
void ReplaceFileInPieces(benchmark::State& state) {
    BenchFolder folder;
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    constexpr std::size_t kPiece = 256 * 1024;
    for (auto _ : state) {
        velloran::file::AtomicWriter file(folder.dir / "out.dat");
        for (std::size_t done = 0; done < bytes.size(); done += kPiece)
            file.write(bytes.data() + done, std::min(kPiece, bytes.size() - done));
        if (!file.commit().ok())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReplaceFileInPieces)->Arg(1 << 20)->Arg(1 << 24);

// The look for stale temporaries in a folder of `range(0)` other files.
void LookForStaleTemporaries(benchmark::State& state) {
    BenchFolder folder;
    for (int i = 0; i < state.range(0); ++i)
        std::ofstream(folder.dir / ("file" + std::to_string(i)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velloran::file::removeStaleTemporaries(folder.dir / "out.dat"));
}
BENCHMARK(LookForStaleTemporaries)->Arg(2)->Arg(100)->Arg(1000);

} // namespace
