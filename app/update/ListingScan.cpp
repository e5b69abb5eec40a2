#include "app/update/ListingScan.h"

#include "app/update/VersionOrder.h"

#include <regex>

namespace velloran::update {

namespace {
std::string FirstMatch(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match.str() : std::string();
}
} // namespace

std::string NewestYearFolder(const std::string& page) {
    static const std::regex year("v20[0-9][0-9]");
    std::string newest;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), year);
         it != std::sregex_iterator(); ++it) {
        // Four digits after the same prefix: plain character order is numeric order.
        if (it->str() > newest) {
            newest = it->str();
        }
    }
    return newest;
}

std::string NewestInstallerName(const std::string& page) {
    static const std::regex name("Corvane_Q7360R_[0-9]+\\.[0-9]+\\.[0-9]+\\.deb");
    std::string newest;
    std::string newestVersion;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), name);
         it != std::sregex_iterator(); ++it) {
        const std::string candidate = it->str();
        const std::string version = VersionOfInstaller(candidate);
        if (newest.empty() || CompareVersions(version, newestVersion) > 0) {
            newest = candidate;
            newestVersion = version;
        }
    }
    return newest;
}

std::string VersionOfInstaller(const std::string& name) {
    static const std::regex version("[0-9]+\\.[0-9]+\\.[0-9]+");
    return FirstMatch(name, version);
}

} // namespace velloran::update
