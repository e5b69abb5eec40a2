#pragma once

#include <string>

namespace velloran::update {

// What the update check looks for in the support server's pages.

// The greatest year folder ("v2018") named in the product's listing page; empty when none.
std::string NewestYearFolder(const std::string& page);

// The name of the newest package ("Corvane_Q7360R_6.1.10.deb") named in a year folder's
// page, by version; empty when none.
std::string NewestInstallerName(const std::string& page);

// The version inside a package name ("6.1.10"); empty when it has none.
std::string VersionOfInstaller(const std::string& name);

} // namespace velloran::update
