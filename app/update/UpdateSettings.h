#pragma once

#include "platform/ui/core/Profile.h"

#include <string>

namespace velloran::update {

// Profile section and entries of the software update.
inline constexpr const char* kUpdateSection = "Software Update";
inline constexpr const char* kServerEntry = "Server";       // host[:port]
inline constexpr const char* kPublicKeyEntry = "PublicKey"; // Ed25519, PEM
inline constexpr const char* kAuthoritiesEntry =
    "CertificateAuthorities"; // PEM file; empty: system

// The maker's support server and the key its packages are signed with, as shipped.
inline constexpr const char* kDefaultServer = "support.corvane.example";
extern const char* const kDefaultPublicKey;

struct UpdateSettings {
    std::string baseUrl;          // the product's listing page
    std::string downloadsPageUrl; // "More Information"
    std::string publicKeyPem;
    std::string certificateFile; // empty: the system's certificate authorities
    std::string downloadFolder;  // where packages are kept, without a trailing slash
};

// The settings of the profile, each entry falling back to its shipped value.
UpdateSettings ReadUpdateSettings(const ui::Profile& profile);

// $XDG_CACHE_HOME/Corvane/Velloran/Updates (~/.cache when unset or relative).
std::string DefaultDownloadFolder();

// The ProductVersion of this build ("0.1.0").
std::string OwnProductVersion();

} // namespace velloran::update
