#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "platform/registry/StoreFormat.h"
#include "tests/platform/file/TemporaryWriters.h"
#include "tests/platform/registry/StoreFiles.h"
#include "tests/platform/registry/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velloran::registry;

namespace {

const std::string kInstrument(kInstrumentKey);
const std::string kLayout = "Software\\Corvane\\Velloran\\Vudo\\Settings";

// A store as a program leaves it: a text, a number and a binary value.
std::string completeStore(const std::filesystem::path& folder) {
    Store store(folder / "registry.txt");
    store.setString(kInstrument, instrument::kInstrumentClsid,
                    "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    store.setDword(kInstrument, instrument::kSingleSweep, 0);
    store.setBinary(kLayout, "Window", {0x2c, 0x00, 0x00, 0x00, 0x10, 0x20});
    return slurp(store.path());
}

bool isHexDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

TEST(StoreIntegrity, CutFileIsRefusedAndTheNextWriteKeepsItAside) {
    TempDir model;
    const std::string full = completeStore(model.path());
    const std::size_t endAt = full.find("\nEnd "), hexAt = full.find("=hex:");
    ASSERT_NE(endAt, std::string::npos) << full;
    ASSERT_NE(hexAt, std::string::npos) << full;
    const std::size_t endRecord = endAt + 1, hex = hexAt + 5;
    const std::size_t lastValue = full.rfind('\n', endAt - 1) + 1;
    // The cuts are where they say they are, whatever the order of the lines.
    ASSERT_EQ(full[lastValue], '"') << full;
    ASSERT_TRUE(isHexDigits(full.substr(hex, 12))) << full;

    struct Case {
        const char* what;
        std::size_t length;
    } cases[] = {
        {"at the line boundary before the last value", lastValue},
        {"at the line boundary before the end record", endRecord},
        {"inside a hex value after four of its twelve digits", hex + 4},
        {"to 0 bytes", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Store store(dir.path() / "registry.txt");
        const std::string cut = full.substr(0, c.length);
        spit(store.path(), cut);

        Hive hive;
        EXPECT_EQ(store.read(hive), Status::Corrupt);
        EXPECT_NE(Store::lastError().find(store.path().string()), std::string::npos)
            << Store::lastError();
        std::uint32_t sweep = 7;
        EXPECT_EQ(store.getDword(kInstrument, instrument::kSingleSweep, sweep), Status::Corrupt);
        EXPECT_EQ(sweep, 7u);

        ASSERT_EQ(store.setDword(kInstrument, instrument::kAlwaysPresetInstrument, 0), Status::Ok);
        const auto aside = namesIn(dir.path(), "registry.txt.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(dir.path() / aside[0]), cut);
        // The new store is whole and holds the change alone.
        ASSERT_EQ(store.read(hive), Status::Ok) << Store::lastError();
        EXPECT_EQ(store.getDword(kInstrument, instrument::kAlwaysPresetInstrument, sweep),
                  Status::Ok);
        EXPECT_EQ(sweep, 0u);
        EXPECT_FALSE(store.keyExists(kLayout));
    }
}

TEST(StoreIntegrity, EachDamageIsKeptInAFileOfItsOwn) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    const std::string first = "VelloranStore 2\n[K]\n", second = "VelloranStore 2\n[L]\n";
    spit(store.path(), first);
    ASSERT_EQ(store.setDword("K", "n", 1), Status::Ok);
    spit(store.path(), second);
    ASSERT_EQ(store.setDword("K", "n", 2), Status::Ok);
    const auto aside = namesIn(dir.path(), "registry.txt.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> kept{slurp(dir.path() / aside[0]), slurp(dir.path() / aside[1])};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{first, second}));
}

TEST(StoreIntegrity, FileOfThePreviousFormatIsReadAndRewrittenWhole) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    // As the previous build wrote it: every key with its parents, no end record.
    spit(store.path(), "VelloranStore 1\n"
                       "[Software]\n"
                       "[Software\\Corvane]\n"
                       "[Software\\Corvane\\Velloran]\n"
                       "[Software\\Corvane\\Velloran\\Instrument]\n"
                       "\"AlwaysPresetInstrument\"=dword:00000001\n"
                       "\"INSTRUMENT CLSID\"=sz:\"{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}\"\n"
                       "\"Layout\"=hex:00ff\n");
    std::string clsid;
    ASSERT_EQ(store.getString(kInstrument, instrument::kInstrumentClsid, clsid), Status::Ok)
        << Store::lastError();
    EXPECT_EQ(clsid, "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    std::vector<std::uint8_t> layout;
    ASSERT_EQ(store.getBinary(kInstrument, "Layout", layout), Status::Ok);
    EXPECT_EQ(layout, (std::vector<std::uint8_t>{0x00, 0xff}));

    ASSERT_EQ(store.setDword(kInstrument, instrument::kSingleSweep, 0), Status::Ok);
    const std::string now = slurp(store.path());
    EXPECT_EQ(now.rfind("VelloranStore 2\n", 0), 0u) << now;
    // The instrument key's parents hold no values: its line makes them.
    const std::string end = "\nEnd keys=1 values=4\n";
    ASSERT_GE(now.size(), end.size());
    EXPECT_EQ(now.substr(now.size() - end.size()), end) << now;
    EXPECT_EQ(dwordOr(store, kInstrument, instrument::kAlwaysPresetInstrument, 0), 1u);
    EXPECT_EQ(store.getBinary(kInstrument, "Layout", layout), Status::Ok);
    EXPECT_TRUE(namesIn(dir.path(), "registry.txt.corrupt-").empty());
}

TEST(StoreIntegrity, FileOfALaterVersionIsNeitherReadNorReplaced) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    const std::string later = "VelloranStore 3\n[K]\n\"n\"=int:1\nSum 1234\n";
    spit(store.path(), later);
    std::uint32_t n = 0;
    EXPECT_EQ(store.getDword("K", "n", n), Status::Corrupt);
    EXPECT_NE(Store::lastError().find("newer version"), std::string::npos) << Store::lastError();
    EXPECT_EQ(store.setDword("K", "n", 2), Status::Corrupt);
    EXPECT_EQ(slurp(store.path()), later);
    EXPECT_TRUE(namesIn(dir.path(), "registry.txt.corrupt-").empty());
}

TEST(StoreIntegrity, WriteRemovesTheTemporariesOfDeadWritersOnly) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ASSERT_EQ(store.setDword("K", "n", 1), Status::Ok);
    const pid_t dead = deadWriter(store.path());
    LiveWriter live(store.path());
    ASSERT_GT(dead, 0);
    ASSERT_GT(live.pid(), 0);
    const std::string deadName = velloran::file::temporaryName(store.path(), dead, 3).filename();
    const std::string liveName =
        velloran::file::temporaryName(store.path(), live.pid(), 0).filename();
    ASSERT_EQ(namesIn(dir.path(), "registry.txt.tmp-").size(), 2u);

    // A read leaves the folder alone; a write tidies it under the lock.
    std::uint32_t n = 0;
    ASSERT_EQ(store.getDword("K", "n", n), Status::Ok);
    EXPECT_EQ(namesIn(dir.path(), "registry.txt.tmp-").size(), 2u);
    ASSERT_EQ(store.setDword("K", "n", 2), Status::Ok);
    EXPECT_EQ(namesIn(dir.path(), "registry.txt.tmp-"), std::vector<std::string>{liveName})
        << "removed " << deadName << " only";
    EXPECT_EQ(dwordOr(store, "K", "n", 0), 2u);
}

TEST(StoreIntegrity, ForkedWritersLoseNoKeyAndNoIncrement) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "registry.txt";
    constexpr int kWriters = 4, kEach = 25;
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            Store store(file);
            for (int i = 0; i < kEach; ++i) {
                const Status s = store.update([&](Hive& h) {
                    Value count = Value::ofDword(0);
                    h.get("Software\\Shared", "count", count);
                    h.set("Software\\Shared", "count", Value::ofDword(count.dword + 1));
                    return h.set("Software\\Shared",
                                 "w" + std::to_string(w) + "-" + std::to_string(i),
                                 Value::ofDword(static_cast<std::uint32_t>(i)));
                });
                if (s != Status::Ok)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    Store store(file);
    EXPECT_EQ(dwordOr(store, "Software\\Shared", "count", 0),
              static_cast<std::uint32_t>(kWriters * kEach));
    std::vector<Hive::NamedValue> values;
    ASSERT_EQ(store.values("Software\\Shared", values), Status::Ok);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kWriters * kEach + 1));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(dwordOr(store, "Software\\Shared",
                              "w" + std::to_string(w) + "-" + std::to_string(i), 9999),
                      static_cast<std::uint32_t>(i))
                << w << "-" << i;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
}
