#pragma once
// A settings store of the test's own, filled with the build tree's module registrations (the
// instrument modules and the cavity engine), so that the "Instrument" key a test writes
// touches no other test. Set up before anything reads the user's store.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace cavitytest {

inline constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

class TestStore {
public:
    TestStore()
        : dir_(std::filesystem::temp_directory_path() /
               ("velloran-cavity-" + std::to_string(std::random_device{}()))) {
        const std::filesystem::path built =
            std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::create_directories(dir_ / "Corvane" / "Velloran");
        std::filesystem::copy_file(built, dir_ / "Corvane" / "Velloran" / "registry.txt");
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    ~TestStore() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    velloran::registry::Store Store() const { return velloran::registry::Store::user(); }

    // The analyzer the chooser would have left: the handheld analyzers' module at address.
    void StoreInstrument(const std::string& address) const {
        namespace reg = velloran::registry;
        const reg::Store store = Store();
        const std::string key(reg::kInstrumentKey);
        store.createKey(key);
        store.setString(key, reg::instrument::kInstrumentClsid, kTrekmodClsid);
        store.setString(key, reg::instrument::kInstrumentAddress, address);
        store.setString(key, reg::instrument::kCardClsid, "{00000000-0000-0000-0000-000000000000}");
        store.setString(key, reg::instrument::kCardAddress, "");
    }

private:
    std::filesystem::path dir_;
};

} // namespace cavitytest
