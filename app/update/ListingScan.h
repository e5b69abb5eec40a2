#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velloran::update {

// What the update check looks for in the support server's pages. Each scan is one pass over
// the page, in time linear in its length and memory of one name, whatever the page holds.

// The largest page the check reads (a listing names a few dozen folders or packages).
inline constexpr std::size_t kMaxListingBytes = std::size_t{4} << 20;
// The longest package name taken: it becomes a file name, and no file name is longer.
inline constexpr std::size_t kMaxInstallerName = 255;

// The greatest year folder ("v2018") named in the product's listing page; empty when none.
std::string NewestYearFolder(std::string_view page);

// The name of the newest package ("Corvane_Q7360R_6.1.10.deb") named in a year folder's
// page, by version; names longer than kMaxInstallerName are passed over. Empty when none.
std::string NewestInstallerName(std::string_view page);

// The version inside a package name ("6.1.10"): the first three dot-separated runs of
// digits; empty when it has none.
std::string VersionOfInstaller(std::string_view name);

} // namespace velloran::update
