/*
 * Builds the update's settings from the profile and works out where packages are stored. Every
 * value is settled here, so the updater can use the result without further checks of its entries.
 * Text entries other than the authorities file fall back when empty, numbers when out of range.
 */
#include "app/update/UpdateSettings.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#ifndef VELLORAN_PRODUCT_VERSION
#error "VELLORAN_PRODUCT_VERSION is set by the build"
#endif

namespace velloran::update {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to its file. The line breaks are part of the PEM form.
const char* const kDefaultPublicKey =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAwAvXeCuD/mjjsUeQ4ix4RC5tjANbDwP39HUGzYV00Ew=\n"
    "-----END PUBLIC KEY-----\n";

UpdateSettings ReadUpdateSettings(const ui::Profile& profile) {
    std::string server = profile.GetString(kUpdateSection, kServerEntry, kDefaultServer);
    // The default passed to GetString does not cover an entry that is present but empty, which
    // would give an address without a host.
    if (server.empty()) {
        server = kDefaultServer;
    }
    UpdateSettings settings;
    settings.baseUrl = "https://" + server + "/materials/Q7360R";
    settings.downloadsPageUrl = "https://" + server + "/materials/downloads.html";
    settings.publicKeyPem = profile.GetString(kUpdateSection, kPublicKeyEntry, kDefaultPublicKey);
    if (settings.publicKeyPem.empty()) {
        settings.publicKeyPem = kDefaultPublicKey;
    }
    // Left empty on purpose when unset: that selects the system's authorities.
    settings.certificateFile = profile.GetString(kUpdateSection, kAuthoritiesEntry, "");
    settings.downloadFolder = DefaultDownloadFolder();
    // Out-of-range entries fall back to the shipped bound rather than to no bound.
    int megabytes = profile.GetInt(kUpdateSection, kMaxPackageEntry, kDefaultMaxPackageMegabytes);
    if (megabytes < 1 || megabytes > 65535) {
        megabytes = kDefaultMaxPackageMegabytes;
    }
    // Widened before the shift, because 2048 megabytes already overflow a 32-bit int. The default
    // of 1024 gives 1073741824 bytes.
    settings.maxPackageBytes = static_cast<std::uint64_t>(megabytes) << 20;
    int seconds = profile.GetInt(kUpdateSection, kCheckTimeEntry, kDefaultCheckTimeLimitSeconds);
    // An entry of 0 or 3601 becomes 60 seconds.
    if (seconds < 1 || seconds > 3600) {
        seconds = kDefaultCheckTimeLimitSeconds;
    }
    settings.checkTimeLimit = std::chrono::seconds(seconds);
    return settings;
}

std::string DefaultDownloadFolder() {
    std::filesystem::path base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path is taken, since a relative one would depend on the current directory.
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        // A relative HOME is passed over like an unset one, in favour of the account's own home
        // folder.
        if (home == nullptr || home[0] != '/') {
            const passwd* account = ::getpwuid(::getuid());
            home = account != nullptr ? account->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') {
            return std::string();
        }
        base = std::filesystem::path(home) / ".cache";
    }
    return (base / "Corvane" / "Velloran" / "Updates").string();
}

std::string OwnProductVersion() {
    return VELLORAN_PRODUCT_VERSION;
}

} // namespace velloran::update
