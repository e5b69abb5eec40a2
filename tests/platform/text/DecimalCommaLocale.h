#pragma once
// Switches the process to a locale whose decimal separator is a comma, so that tests show
// that parsing and formatting ignore the process locale. The locale is compiled once into
// the build tree with localedef when the system has none installed; without localedef or
// its sources the caller skips.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace velloran::testing {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* saved = std::setlocale(LC_ALL, nullptr);
        saved_ = saved ? saved : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) && Comma()) {
                active_ = true;
                return;
            }
        }
        const char* bin = std::getenv("VELLORAN_BINARY_DIR");
        const std::filesystem::path dir =
            std::filesystem::path(bin ? bin : std::filesystem::temp_directory_path().string()) /
            "test-locale";
        const std::filesystem::path compiled = dir / "de_DE.UTF-8";
        std::error_code ec;
        if (!std::filesystem::exists(compiled / "LC_NUMERIC", ec)) {
            // Compiled beside the target and renamed, so parallel tests never see half of it.
            std::filesystem::create_directories(dir, ec);
            const std::filesystem::path temp = dir / ("de_DE.UTF-8." + std::to_string(::getpid()));
            const std::string cmd =
                "localedef -i de_DE -f UTF-8 '" + temp.string() + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(temp / "LC_NUMERIC"))
                return;
            std::filesystem::rename(temp, compiled, ec);
            std::filesystem::remove_all(temp, ec);
            if (!std::filesystem::exists(compiled / "LC_NUMERIC", ec))
                return;
        }
        setenv("LOCPATH", dir.c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && Comma();
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return active_; }

private:
    static bool Comma() {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        return std::string(buf) == "1,5";
    }
    std::string saved_;
    bool active_ = false;
};

} // namespace velloran::testing
