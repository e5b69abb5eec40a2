#include "app/update/ListingScan.h"

#include "app/update/VersionOrder.h"

namespace velloran::update {

namespace {

constexpr std::string_view kYearPrefix = "v20";
constexpr std::string_view kPackagePrefix = "Corvane_Q7360R_";
constexpr std::string_view kPackageSuffix = ".deb";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Past a run of at least one digit at `pos`; npos when there is none.
std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    return pos == start ? std::string_view::npos : pos;
}

// Past "<digits>.<digits>.<digits>" at `pos`; npos when the text there is no such version.
std::size_t SkipVersion(std::string_view text, std::size_t pos) {
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                return std::string_view::npos;
            }
            ++pos;
        }
        pos = SkipDigits(text, pos);
        if (pos == std::string_view::npos) {
            return pos;
        }
    }
    return pos;
}

} // namespace

std::string NewestYearFolder(std::string_view page) {
    std::string_view newest;
    std::size_t pos = page.find(kYearPrefix);
    while (pos != std::string_view::npos) {
        const std::size_t end = pos + kYearPrefix.size() + 2;
        if (end <= page.size() && IsDigit(page[end - 2]) && IsDigit(page[end - 1])) {
            // Four digits after the same prefix: plain character order is numeric order.
            const std::string_view year = page.substr(pos, end - pos);
            if (year > newest) {
                newest = year;
            }
            pos = page.find(kYearPrefix, end);
        } else {
            pos = page.find(kYearPrefix, pos + 1);
        }
    }
    return std::string(newest);
}

std::string NewestInstallerName(std::string_view page) {
    std::string_view newest;
    std::string newestVersion;
    std::size_t pos = page.find(kPackagePrefix);
    while (pos != std::string_view::npos) {
        // Digits, dots and the suffix hold no letter of the prefix: a name that fails here
        // leaves the next prefix for the next find, and the scan stays one pass.
        const std::size_t versionStart = pos + kPackagePrefix.size();
        const std::size_t versionEnd = SkipVersion(page, versionStart);
        if (versionEnd == std::string_view::npos ||
            page.substr(versionEnd, kPackageSuffix.size()) != kPackageSuffix) {
            pos = page.find(kPackagePrefix, pos + 1);
            continue;
        }
        const std::size_t end = versionEnd + kPackageSuffix.size();
        if (end - pos <= kMaxInstallerName) {
            const std::string_view candidate = page.substr(pos, end - pos);
            const std::string version(page.substr(versionStart, versionEnd - versionStart));
            if (newest.empty() || CompareVersions(version, newestVersion) > 0) {
                newest = candidate;
                newestVersion = version;
            }
        }
        pos = page.find(kPackagePrefix, end);
    }
    return std::string(newest);
}

std::string VersionOfInstaller(std::string_view name) {
    for (std::size_t pos = 0; pos < name.size(); ++pos) {
        // A version starts where a run of digits starts; inside a run it cannot.
        if (!IsDigit(name[pos]) || (pos > 0 && IsDigit(name[pos - 1]))) {
            continue;
        }
        if (const std::size_t end = SkipVersion(name, pos); end != std::string_view::npos) {
            return std::string(name.substr(pos, end - pos));
        }
    }
    return std::string();
}

} // namespace velloran::update
