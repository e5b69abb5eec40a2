#include "platform/registry/Store.h"

#include "platform/registry/InstrumentKey.h"
#include "tests/platform/registry/StoreFiles.h"
#include "tests/platform/registry/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace velloran::registry;

TEST(Store, TellsMissingKeyMissingValueAndWrongTypeApart) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    const std::string key(kInstrumentKey);
    ASSERT_EQ(store.setString(key, instrument::kInstrumentClsid, "{X}"), Status::Ok);
    ASSERT_EQ(store.setDword(key, instrument::kSingleSweep, 0), Status::Ok);
    ASSERT_EQ(store.setBinary(key, "Layout", {1, 2, 3}), Status::Ok);

    std::string text;
    std::uint32_t number = 99;
    std::vector<std::uint8_t> bytes;
    struct Case {
        const char* what;
        Status got;
        Status expected;
    } cases[] = {
        {"string", store.getString(key, instrument::kInstrumentClsid, text), Status::Ok},
        {"dword", store.getDword(key, instrument::kSingleSweep, number), Status::Ok},
        {"binary", store.getBinary(key, "Layout", bytes), Status::Ok},
        {"missing value", store.getDword(key, instrument::kAlwaysPresetInstrument, number),
         Status::ValueMissing},
        {"missing key", store.getDword("Software\\Nobody", "x", number), Status::KeyMissing},
        {"string as dword", store.getDword(key, instrument::kInstrumentClsid, number),
         Status::WrongType},
        {"dword as string", store.getString(key, instrument::kSingleSweep, text),
         Status::WrongType},
        {"dword as binary", store.getBinary(key, instrument::kSingleSweep, bytes),
         Status::WrongType},
        {"bad path", store.getDword("\\Software", "x", number), Status::InvalidArgument},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what << ": " << toString(c.got);
    EXPECT_EQ(text, "{X}");
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));

    EXPECT_EQ(dwordOr(store, key, instrument::kSingleSweep, 1), 0u);
    EXPECT_EQ(dwordOr(store, key, instrument::kAlwaysPresetInstrument, 1), 1u);
    EXPECT_EQ(dwordOr(store, key, instrument::kInstrumentClsid, 1), 1u);
}

TEST(Store, NamesCompareWithoutCaseAndKeepTheirSpelling) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ASSERT_EQ(store.setDword("Software\\Corvane\\Velloran\\Instrument", "SingleSweep", 1),
              Status::Ok);
    ASSERT_EQ(store.setDword("SOFTWARE\\corvane\\VELLORAN\\instrument", "SINGLESWEEP", 0),
              Status::Ok);
    std::vector<Hive::NamedValue> values;
    ASSERT_EQ(store.values("software\\corvane\\velloran\\instrument", values), Status::Ok);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "SingleSweep");
    EXPECT_EQ(values[0].value.dword, 0u);
    EXPECT_NE(slurp(store.path()).find("[Software\\Corvane\\Velloran\\Instrument]"),
              std::string::npos);
}

TEST(Store, RemovesAKeyWithEverythingBelowIt) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ASSERT_EQ(store.setDword("Software\\Classes\\CLSID\\{A}\\InprocServer32", "", 1), Status::Ok);
    ASSERT_EQ(store.createKey("Software\\Classes\\CLSID\\{A}\\Programmable"), Status::Ok);
    ASSERT_EQ(store.setDword("Software\\Classes\\CLSID\\{A} copy", "", 2), Status::Ok);
    ASSERT_EQ(store.setDword("Software\\Classes\\CLSID\\{B}", "", 3), Status::Ok);

    std::vector<std::string> subkeys;
    ASSERT_EQ(store.subkeys("Software\\Classes\\CLSID", subkeys), Status::Ok);
    EXPECT_EQ(subkeys, (std::vector<std::string>{"{A}", "{A} copy", "{B}"}));

    ASSERT_EQ(store.removeKey("Software\\Classes\\CLSID\\{A}"), Status::Ok);
    EXPECT_FALSE(store.keyExists("Software\\Classes\\CLSID\\{A}\\InprocServer32"));
    EXPECT_FALSE(store.keyExists("Software\\Classes\\CLSID\\{A}\\Programmable"));
    EXPECT_TRUE(store.keyExists("Software\\Classes\\CLSID\\{A} copy"));
    EXPECT_TRUE(store.keyExists("Software\\Classes\\CLSID\\{B}"));
    EXPECT_EQ(store.removeKey("Software\\Classes\\CLSID\\{A}"), Status::KeyMissing);
    EXPECT_EQ(store.removeValue("Software\\Classes\\CLSID\\{B}", "x"), Status::ValueMissing);
}

TEST(Store, CorruptFileIsReportedAndKeptAsideBeforeANewWrite) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    const std::string broken = "VelloranStore 1\n[K]\n\"n\"=dword:12\n";
    spit(store.path(), broken);
    std::uint32_t number = 5;
    EXPECT_EQ(store.getDword("K", "n", number), Status::Corrupt);
    EXPECT_EQ(number, 5u);
    EXPECT_NE(Store::lastError().find("line 3"), std::string::npos) << Store::lastError();
    EXPECT_NE(Store::lastError().find(store.path().string()), std::string::npos);
    EXPECT_EQ(dwordOr(store, "K", "n", 1), 1u);
    // A change that alters nothing or fails leaves the damaged file where it is.
    EXPECT_EQ(store.removeValue("K", "n"), Status::Corrupt);
    EXPECT_EQ(store.update([](Hive&) { return Status::Ok; }), Status::Corrupt);
    EXPECT_EQ(slurp(store.path()), broken);

    EXPECT_EQ(store.setDword("K", "other", 1), Status::Ok);
    EXPECT_NE(Store::lastError().find("line 3"), std::string::npos) << Store::lastError();
    const auto aside = namesIn(dir.path(), "registry.txt.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(slurp(dir.path() / aside[0]), broken);
    EXPECT_NE(Store::lastError().find(aside[0]), std::string::npos) << Store::lastError();
    EXPECT_EQ(store.getDword("K", "other", number), Status::Ok);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(store.getDword("K", "n", number), Status::ValueMissing);
}

// The operator is told of a damaged store kept aside once, by the copy's name, whichever
// thread's change kept it; a change of a sound store tells nothing.
TEST(Store, ADamagedStoreKeptAsideIsToBeToldOnce) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    Store::takeSetAsideNotice();
    ASSERT_EQ(store.setDword("K", "n", 1), Status::Ok);
    EXPECT_EQ(Store::takeSetAsideNotice(), "");
    spit(store.path(), "VelloranStore 1\n[K]\n\"n\"=dword:12\n");
    std::thread([&] { EXPECT_EQ(store.setDword("K", "other", 1), Status::Ok); }).join();
    const auto aside = namesIn(dir.path(), "registry.txt.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    const std::string notice = Store::takeSetAsideNotice();
    EXPECT_NE(notice.find((dir.path() / aside[0]).string()), std::string::npos) << notice;
    EXPECT_NE(notice.find("line 3"), std::string::npos) << notice;
    EXPECT_EQ(notice.rfind("The settings store could not be read (", 0), 0u) << notice;
    EXPECT_EQ(Store::takeSetAsideNotice(), "");
    ASSERT_EQ(store.setDword("K", "other", 2), Status::Ok);
    EXPECT_EQ(Store::takeSetAsideNotice(), "");
}

TEST(Store, FailedOrEmptyChangeLeavesTheFileAlone) {
    TempDir dir;
    Store store(dir.path() / "registry.txt");
    ASSERT_EQ(store.setDword("K", "n", 1), Status::Ok);
    const std::string before = slurp(store.path());
    auto mtime = std::filesystem::last_write_time(store.path());
    EXPECT_EQ(store.update([](Hive& h) {
        h.set("K", "n", Value::ofDword(2));
        return Status::InvalidArgument;
    }),
              Status::InvalidArgument);
    EXPECT_EQ(store.setDword("K", "n", 1), Status::Ok); // same value: nothing to write
    EXPECT_EQ(slurp(store.path()), before);
    EXPECT_EQ(std::filesystem::last_write_time(store.path()), mtime);
    EXPECT_EQ(store.setString("K", std::string("a\0b", 3), "x"), Status::InvalidArgument);
    EXPECT_EQ(store.setString("K", "n", std::string("a\0b", 3)), Status::InvalidArgument);
    // Nothing but the store and its lock file is left behind.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
}

TEST(Store, UnwritablePlaceIsAnIoError) {
    TempDir dir;
    spit(dir.path() / "file", "x");
    Store store(dir.path() / "file" / "registry.txt");
    EXPECT_EQ(store.setDword("K", "n", 1), Status::IoError);
    EXPECT_FALSE(Store::lastError().empty());
    std::uint32_t number = 0;
    EXPECT_EQ(store.getDword("K", "n", number), Status::IoError);
}

TEST(Store, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string keep = saved ? saved : "";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);

    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(Store::defaultPath(), "/tmp/xdg-here/Corvane/Velloran/registry.txt");
    for (const char* ignored : {"", "relative/dir"}) {
        ::setenv("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ(Store::defaultPath(),
                  std::filesystem::path(home) / ".config/Corvane/Velloran/registry.txt")
            << ignored;
    }
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Store::defaultPath(),
              std::filesystem::path(home) / ".config/Corvane/Velloran/registry.txt");
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}
