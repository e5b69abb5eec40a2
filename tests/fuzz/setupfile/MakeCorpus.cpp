// Writes the fuzzer's starting inputs from the hand-built fixtures of the setup-file tests:
// one archive per listed version, a current file, a compound .tst of it, and a cut file.
//   MakeCorpus <corpus folder>
#include "platform/compound/CompoundFile.h"
#include "tests/app/setupfile/Fixture.h"

#include <filesystem>
#include <fstream>

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    using fixture::Version;
    const std::pair<const char*, Version> legacy[] = {
        {"1.5", Version::V1},     {"2.2", Version::V2_2},   {"2.24", Version::V2_24},
        {"2.25", Version::V2_25}, {"2.26", Version::V2_26}, {"4.01", Version::V4_01},
        {"4.02", Version::V4_02}, {"5.02", Version::V5_02}};
    for (const auto& [version, layout] : legacy)
        Write(
            folder / ("v" + std::string(version)),
            fixture::Archive(std::string("QRVLumexE") + version, "", fixture::LegacyRecord(layout))
                .data);
    const std::string current =
        fixture::Archive("QRVLumexE7.0106", "ANALYZER,53",
                         fixture::ManagerRecord({{0, fixture::CurrentRecord(2, "One", 1)},
                                                 {2, fixture::CurrentRecord(1, "Three", 3)}},
                                                3, 2))
            .data;
    Write(folder / "v7.0106", current);
    Write(folder / "v7.0106.tst", velloran::compound::writeSingleStream("Contents", current));
    Write(folder / "cut", current.substr(0, current.size() / 3));
    return 0;
}
