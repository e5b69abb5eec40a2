// Setup files of 16 channels of 16,001 points each, saved as a .tst compound file (through
// a temporary file, flushed to disk, and a rename) and opened again: /0 each channel measured
// (four S-parameters, two result arrays, the frequency list: 27 MB), /1 measured and
// calibrated (also the four working arrays and twelve error terms: 93 MB). Beside them the
// peers on the same file: a plain read of it into memory (as the allocator gives it, and into
// fresh pages), and a plain durable write of its bytes (write, fsync, rename, fsync of the
// folder). The counter "faults" is the pages touched for the first time per load or read. And
// the CSV export of a channel of 100,001 points; and of 1,000,000 points made whole and then
// written, streamed to the file, and the peer: the same rows printed by stdio into a file that
// is flushed and renamed. The counter "peak_MB" is the process's peak resident size during
// the run (its mark reset first), "rise_MB" its rise above the size at the start (the
// channel's data already in memory), "file_MB" the file's size.

#include "app/datafiles/DataFiles.h"
#include "app/document/TamrixDoc.h"
#include "app/setupfile/SetupFiles.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/file/AtomicFile.h"
#include "platform/ui/core/RegistryProfile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long MinorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Pages first touched per iteration: on a virtual machine each costs far more than copying it.
void CountFaults(benchmark::State& state, long before) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

struct Fixture {
    Fixture()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-setup-bench-" + std::to_string(std::random_device{}()))),
          store((std::filesystem::create_directories(dir), dir / "registry.txt")),
          profile(velloran::registry::Profile("Corvane\\Velloran", "Vudo", store)),
          doc(profile, store, headless) {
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
    std::string File() const { return (dir / "bench.tst").string(); }
    std::filesystem::path dir;
    velloran::registry::Store store;
    velloran::ui::RegistryProfile profile;
    NoDocumentHost headless;
    CTamrixDoc doc;
};

// One filled document per size, saved once; the benchmarks of one size share it and its file.
Fixture& Saved(bool full) {
    static std::unique_ptr<Fixture> fixtures[2];
    std::unique_ptr<Fixture>& f = fixtures[full ? 1 : 0];
    if (!f) {
        f = std::make_unique<Fixture>();
        f->Fill(16, 16001, full);
        f->doc.OnSaveDocument(f->File());
    }
    return *f;
}

void BM_SaveSetupFile(benchmark::State& state) {
    Fixture& f = Saved(state.range(0) != 0);
    const std::string path = (f.dir / "saved.tst").string();
    for (auto _ : state)
        if (!f.doc.OnSaveDocument(path))
            state.SkipWithError("the file was not saved");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveSetupFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same bytes as the save writes, written to a new file that is flushed to disk and renamed
// over the old one, and the folder flushed.
void BM_PlainDurableWrite(benchmark::State& state) {
    Fixture& f = Saved(state.range(0) != 0);
    std::ifstream in(f.File(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = (f.dir / "plain.tst").string();
    const std::string temp = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0;
        for (std::size_t done = 0; ok && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            done += ok ? static_cast<std::size_t>(n) : 0;
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
        const int folder = ::open(f.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && folder >= 0 && ::fsync(folder) == 0;
        if (folder >= 0)
            ::close(folder);
        if (!ok)
            state.SkipWithError("the plain write failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlainDurableWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadSetupFile(benchmark::State& state) {
    const std::string path = Saved(state.range(0) != 0).File();
    Fixture target;
    const long faults = MinorFaults();
    for (auto _ : state)
        if (!target.doc.OnOpenDocument(path))
            state.SkipWithError("the file did not load");
    CountFaults(state, faults);
    if (target.doc.channels.GetChannelCount() != 16)
        state.SkipWithError("the file did not load");
}
BENCHMARK(BM_LoadSetupFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer's read: the whole file into the buffer, in as few calls as the kernel allows.
bool ReadWhole(const std::string& path, char* buffer, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == size;
}

// The same file read whole into memory allocated for it each time. glibc's allocator hands back
// the pages it kept from the time before: the 27 MB buffer is warm (no page touched for the
// first time), the 93 MB one is mapped afresh each time.
void BM_PlainRead(benchmark::State& state) {
    const std::string path = Saved(state.range(0) != 0).File();
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    const long faults = MinorFaults();
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[size]);
        if (!ReadWhole(path, buffer.get(), size))
            state.SkipWithError("the plain read failed");
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    CountFaults(state, faults);
}
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same read into pages mapped afresh each time, which the read touches for the first time
// as a load does the arrays it makes while the document still holds the old ones.
void BM_PlainReadFreshPages(benchmark::State& state) {
    const std::string path = Saved(state.range(0) != 0).File();
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    const long faults = MinorFaults();
    for (auto _ : state) {
        void* pages =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            state.SkipWithError("no memory for the plain read");
            break;
        }
        auto* buffer = static_cast<char*>(pages);
        if (!ReadWhole(path, buffer, size))
            state.SkipWithError("the plain read failed");
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        ::munmap(pages, size);
    }
    CountFaults(state, faults);
}
BENCHMARK(BM_PlainReadFreshPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A measurement's material rows, points of them from 1 GHz up in 10 kHz steps, in the container
// the data files export.
void FillMaterialRows(int points) {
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
}

void BM_CsvExport(benchmark::State& state) {
    Fixture f;
    FillMaterialRows(static_cast<int>(state.range(0)));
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

// A size of /proc/self/status in MB: "VmHWM:" the peak resident size since the mark was last
// reset, "VmRSS:" the present one.
double StatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0.0;
}
// Resets the peak mark to the present size and answers that size.
double ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusMb("VmRSS:");
}

struct MillionRows {
    static constexpr int kPoints = 1000000;
    MillionRows() {
        FillMaterialRows(kPoints);
        options.unit = "GHz";
    }
    ~MillionRows() { GetActiveMeasMgr()->RemoveAll(); }
    void Report(benchmark::State& state, const std::filesystem::path& path, double start) const {
        state.counters["peak_MB"] = StatusMb("VmHWM:");
        state.counters["rise_MB"] = StatusMb("VmHWM:") - start;
        std::error_code ec;
        state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1e6;
    }
    Fixture f;
    datafiles::DataFileCommands commands{datafiles::DataFileContext{&f.doc}};
    datafiles::SaveDataOptions options;
};

void BM_CsvExportMillionWhole(benchmark::State& state) {
    MillionRows m;
    const std::filesystem::path path = m.f.dir / "bench.csv";
    const double start = ResetPeakResident();
    for (auto _ : state) {
        const std::string csv = datafiles::FormatCsv(m.commands.Context(), m.options);
        benchmark::DoNotOptimize(velloran::file::writeFileAtomically(path, csv));
    }
    m.Report(state, path, start);
}
BENCHMARK(BM_CsvExportMillionWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvExportMillionStreamed(benchmark::State& state) {
    MillionRows m;
    const std::filesystem::path path = m.f.dir / "bench.csv";
    const double start = ResetPeakResident();
    for (auto _ : state)
        benchmark::DoNotOptimize(datafiles::WriteCsvFile(m.commands.Context(), m.options, path));
    m.Report(state, path, start);
}
BENCHMARK(BM_CsvExportMillionStreamed)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same five columns of the same values printed by stdio, flushed and renamed.
void BM_CsvExportMillionPlainStdio(benchmark::State& state) {
    MillionRows m;
    const std::filesystem::path path = m.f.dir / "bench.csv";
    const std::filesystem::path temp = m.f.dir / "bench.csv.tmp";
    const double start = ResetPeakResident();
    for (auto _ : state) {
        FILE* out = std::fopen(temp.c_str(), "w");
        if (out == nullptr) {
            state.SkipWithError("cannot write the plain file");
            break;
        }
        for (int i = 0; i < MillionRows::kPoints; ++i)
            std::fprintf(out, "%15.4f,%9.4f,%9.4f,%9.4f,%9.4f\r\n", (1e9 + 1e4 * i) / 1e9,
                         2.0 + 1e-6 * i, 0.01, 1.0, 1e-4 * i);
        std::fflush(out);
        ::fsync(fileno(out));
        std::fclose(out);
        std::filesystem::rename(temp, path);
    }
    m.Report(state, path, start);
}
BENCHMARK(BM_CsvExportMillionPlainStdio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
