/*
 * Gives file-based tests a private folder with helpers to write and read raw bytes, and locates
 * the repository's fixture files. SetUp names the folder after the process, the suite and the
 * test, so tests running side by side do not meet. Write puts files into that folder, while Slurp
 * reads from any path.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace velloran::testing {

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("velloran-ts-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                info->name());
        // A leftover folder under the same name, as from a process that had this id before, must
        // not lend its files to this test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        const auto p = dir_ / name;
        // Binary mode keeps line ends as given, and the temporary stream closes the file before
        // the path is returned.
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }
    static std::string Slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
};

// Fixtures of the repository.
inline std::filesystem::path FixturePath(const std::string& name) {
    const char* src = std::getenv("VELLORAN_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "tests/model/touchstone/data" / name;
}

} // namespace velloran::testing
