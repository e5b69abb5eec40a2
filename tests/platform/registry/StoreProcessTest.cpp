#include "platform/registry/Store.h"
#include "tests/platform/registry/TempDir.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace velloran::registry;

namespace {

pid_t spawnProbe(std::vector<std::string> args) {
    args.insert(args.begin(), STORE_PROBE);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, STORE_PROBE, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string probeOutput(const std::string& file, const std::string& key, const std::string& name) {
    std::string cmd = std::string(STORE_PROBE) + " '" + file + "' get '" + key + "' '" + name + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 128> buf{};
    while (pipe && std::fgets(buf.data(), buf.size(), pipe))
        out += buf.data();
    if (pipe)
        ::pclose(pipe);
    return out;
}

} // namespace

TEST(StoreAcrossProcesses, ValueWrittenByOneProcessIsReadByTheOther) {
    TempDir dir;
    const std::string file = (dir.path() / "registry.txt").string();
    Store store(file);

    ASSERT_EQ(waitFor(spawnProbe({file, "set", "Software\\Corvane\\Velloran\\Instrument",
                                  "AlwaysPresetInstrument", "0"})),
              0);
    std::uint32_t value = 7;
    ASSERT_EQ(
        store.getDword("Software\\Corvane\\Velloran\\Instrument", "AlwaysPresetInstrument", value),
        Status::Ok);
    EXPECT_EQ(value, 0u);
    // A change of the same length by the other process is seen at once.
    ASSERT_EQ(waitFor(spawnProbe({file, "set", "Software\\Corvane\\Velloran\\Instrument",
                                  "AlwaysPresetInstrument", "1"})),
              0);
    ASSERT_EQ(
        store.getDword("Software\\Corvane\\Velloran\\Instrument", "AlwaysPresetInstrument", value),
        Status::Ok);
    EXPECT_EQ(value, 1u);

    ASSERT_EQ(store.setDword("Software\\Corvane\\Velloran\\Instrument", "AlwaysPresetInstrument",
                             4000000000u),
              Status::Ok);
    EXPECT_EQ(
        probeOutput(file, "Software\\Corvane\\Velloran\\Instrument", "AlwaysPresetInstrument"),
        "4000000000\n");
    EXPECT_EQ(probeOutput(file, "Software\\Corvane\\Velloran\\Instrument", "Missing"),
              "value missing\n");
}

TEST(StoreAcrossProcesses, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const std::string file = (dir.path() / "registry.txt").string();
    constexpr int kWriters = 4, kEach = 40;
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w)
        pids.push_back(spawnProbe({file, "fill", "Software\\Shared", "w" + std::to_string(w) + "-",
                                   std::to_string(kEach)}));
    // This process writes at the same time.
    Store store(file);
    for (int i = 0; i < kEach; ++i)
        ASSERT_EQ(store.setDword("Software\\Shared", "parent-" + std::to_string(i),
                                 static_cast<std::uint32_t>(i)),
                  Status::Ok);
    for (pid_t pid : pids)
        EXPECT_EQ(waitFor(pid), 0);

    std::vector<Hive::NamedValue> values;
    ASSERT_EQ(store.values("Software\\Shared", values), Status::Ok);
    EXPECT_EQ(values.size(), static_cast<std::size_t>((kWriters + 1) * kEach));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i) {
            std::uint32_t v = 9999;
            EXPECT_EQ(store.getDword("Software\\Shared",
                                     "w" + std::to_string(w) + "-" + std::to_string(i), v),
                      Status::Ok);
            EXPECT_EQ(v, static_cast<std::uint32_t>(i));
        }
}
