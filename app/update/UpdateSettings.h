#pragma once

#include "platform/ui/core/Profile.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace velloran::update {

// Profile section and entries of the software update.
inline constexpr const char* kUpdateSection = "Software Update";
inline constexpr const char* kServerEntry = "Server";       // host[:port]
inline constexpr const char* kPublicKeyEntry = "PublicKey"; // Ed25519, PEM
inline constexpr const char* kAuthoritiesEntry =
    "CertificateAuthorities"; // PEM file; empty: system
inline constexpr const char* kMaxPackageEntry = "MaxPackageMegabytes"; // int, 1 to 65535
inline constexpr const char* kCheckTimeEntry = "CheckTimeLimitSeconds"; // int, 1 to 3600

// A package above this size is refused, whatever the server announces.
inline constexpr int kDefaultMaxPackageMegabytes = 1024;
// The whole check (both pages) ends with a communication failure after this long.
inline constexpr int kDefaultCheckTimeLimitSeconds = 60;

// The maker's support server and the key its packages are signed with, as shipped.
inline constexpr const char* kDefaultServer = "support.corvane.example";
extern const char* const kDefaultPublicKey;

struct UpdateSettings {
    std::string baseUrl;          // the product's listing page
    std::string downloadsPageUrl; // "More Information"
    std::string publicKeyPem;
    std::string certificateFile; // empty: the system's certificate authorities
    std::string downloadFolder;  // where packages are kept, without a trailing slash; empty
                                 // when the user has no home folder (nothing is downloaded)
    std::uint64_t maxPackageBytes = std::uint64_t{kDefaultMaxPackageMegabytes} << 20;
    std::chrono::milliseconds checkTimeLimit{std::chrono::seconds(kDefaultCheckTimeLimitSeconds)};
};

// The settings of the profile, each entry falling back to its shipped value.
UpdateSettings ReadUpdateSettings(const ui::Profile& profile);

// $XDG_CACHE_HOME/Corvane/Velloran/Updates (~/.cache when unset or relative, the home
// folder of the user's account when HOME is unset); empty when there is no home folder.
// Never a folder that other users share, such as /tmp.
std::string DefaultDownloadFolder();

// The ProductVersion of this build ("0.1.0").
std::string OwnProductVersion();

} // namespace velloran::update
