// The update check's scan of the support server's pages on arbitrary bytes: whatever the
// page, each answer is empty or a name that the page holds and that fits its pattern.

#include "app/update/ListingScan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "<digits>.<digits>.<digits>"
bool IsVersion(std::string_view text) {
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = part < 2 ? text.find('.') : text.size();
        if (dot == std::string_view::npos || !AllDigits(text.substr(0, dot)))
            return false;
        text.remove_prefix(part < 2 ? dot + 1 : dot);
    }
    return text.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velloran::update;
    const std::string_view page(reinterpret_cast<const char*>(data), size);

    const std::string year = NewestYearFolder(page);
    // The length is tested first, so substr(3) is in range and leaves exactly two characters:
    // "v20" and two digits pass, "v2024" and "v2x" do not.
    if (!year.empty() && (year.size() != 5 || year.compare(0, 3, "v20") != 0 ||
                          !AllDigits(std::string_view(year).substr(3)) ||
                          page.find(year) == std::string_view::npos))
        __builtin_trap();

    const std::string name = NewestInstallerName(page);
    if (!name.empty()) {
        constexpr std::string_view prefix = "Corvane_Q7360R_";
        constexpr std::string_view suffix = ".deb";
        if (name.size() > kMaxInstallerName || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            page.find(name) == std::string_view::npos)
            __builtin_trap();
        // The checks above leave a name of at least 19 characters, since the 15 of the prefix and
        // the 4 of the suffix cannot overlap, so the subtraction below cannot wrap.
        const std::string version = VersionOfInstaller(name);
        if (version != name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()) ||
            !IsVersion(version))
            __builtin_trap();
    }

    // Here the scan gets the raw page instead of a name already found, so it must also cope with
    // text that holds no installer name.
    const std::string version = VersionOfInstaller(page);
    if (!version.empty() && (!IsVersion(version) || page.find(version) == std::string_view::npos))
        __builtin_trap();
    return 0;
}
