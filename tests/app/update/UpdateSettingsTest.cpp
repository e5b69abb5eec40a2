/*
 * Checks how update settings are read from a profile, which key is shipped, where downloads are
 * kept and what form the product's own version takes. An entry in the profile replaces the shipped
 * value only if it is usable; otherwise the shipped value stands. The profile is held in memory,
 * while the cache folder test changes the process environment and puts it back.
 */
#include "app/update/UpdateSettings.h"

#include "app/update/ListingScan.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <openssl/pem.h>

using namespace velloran::update;

TEST(UpdateSettings, ShippedValuesAndTheProfilesOwn) {
    velloran::ui::MemoryProfile profile;
    UpdateSettings shipped = ReadUpdateSettings(profile);
    EXPECT_EQ(shipped.baseUrl, "https://support.corvane.example/materials/Q7360R");
    EXPECT_EQ(shipped.downloadsPageUrl, "https://support.corvane.example/materials/downloads.html");
    EXPECT_EQ(shipped.publicKeyPem, kDefaultPublicKey);
    EXPECT_EQ(shipped.certificateFile, "");
    // The size is counted in units of 2^20 bytes: 1024 << 20 is 1073741824.
    EXPECT_EQ(shipped.maxPackageBytes, std::uint64_t{1024} << 20);
    EXPECT_EQ(shipped.checkTimeLimit, std::chrono::seconds(60));

    // The entry holds only host and port; the scheme and the path are added when it is read.
    profile.WriteString(kUpdateSection, kServerEntry, "127.0.0.1:4443");
    profile.WriteString(kUpdateSection, kPublicKeyEntry, "KEY");
    profile.WriteString(kUpdateSection, kAuthoritiesEntry, "/tmp/ca.pem");
    const UpdateSettings own = ReadUpdateSettings(profile);
    EXPECT_EQ(own.baseUrl, "https://127.0.0.1:4443/materials/Q7360R");
    EXPECT_EQ(own.publicKeyPem, "KEY");
    EXPECT_EQ(own.certificateFile, "/tmp/ca.pem");

    profile.WriteInt(kUpdateSection, kMaxPackageEntry, 3);
    profile.WriteInt(kUpdateSection, kCheckTimeEntry, 5);
    // The entry uses the same unit, so 3 becomes 3145728 bytes, while the time entry is in
    // seconds.
    EXPECT_EQ(ReadUpdateSettings(profile).maxPackageBytes, std::uint64_t{3} << 20);
    EXPECT_EQ(ReadUpdateSettings(profile).checkTimeLimit, std::chrono::seconds(5));
    // A bound of nothing or of a lifetime is no bound: the shipped one holds.
    for (const int bad : {0, -1, 65536}) {
        profile.WriteInt(kUpdateSection, kMaxPackageEntry, bad);
        // A value out of range is replaced by the shipped one, not clamped: 65536 gives 1024
        // units, not the nearest allowed size.
        EXPECT_EQ(ReadUpdateSettings(profile).maxPackageBytes, shipped.maxPackageBytes) << bad;
    }
    for (const int bad : {0, -5, 3601}) {
        profile.WriteInt(kUpdateSection, kCheckTimeEntry, bad);
        EXPECT_EQ(ReadUpdateSettings(profile).checkTimeLimit, shipped.checkTimeLimit) << bad;
    }

    // Emptied entries fall back to what is shipped.
    profile.WriteString(kUpdateSection, kServerEntry, "");
    profile.WriteString(kUpdateSection, kPublicKeyEntry, "");
    EXPECT_EQ(ReadUpdateSettings(profile).baseUrl, shipped.baseUrl);
    EXPECT_EQ(ReadUpdateSettings(profile).publicKeyPem, kDefaultPublicKey);
}

TEST(UpdateSettings, TheShippedKeyIsAnEd25519PublicKey) {
    // A length of -1 makes OpenSSL measure the text up to its terminating null. The BIO only reads
    // that memory and does not own it.
    BIO* bio = BIO_new_mem_buf(kDefaultPublicKey, -1);
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_get_id(key), EVP_PKEY_ED25519);
    EVP_PKEY_free(key);
    BIO_free(bio);
}

TEST(UpdateSettings, PackagesAreKeptInTheUsersCache) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied because setenv() may invalidate the pointer from getenv(); afterwards old is only
    // tested for null.
    const std::string saved = old ? old : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CACHE_HOME", "/var/tmp/cache-test", 1);
    EXPECT_EQ(DefaultDownloadFolder(), "/var/tmp/cache-test/Corvane/Velloran/Updates");
    // A relative cache path is ignored, and the folder falls back to .cache below HOME.
    setenv("XDG_CACHE_HOME", "relative", 1);
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(DefaultDownloadFolder(), "/home/op/.cache/Corvane/Velloran/Updates");
    setenv("HOME", home.c_str(), 1);
    if (old) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        // A variable that was unset is removed again, since an empty value is not the same as
        // none.
        unsetenv("XDG_CACHE_HOME");
    }
}

TEST(UpdateSettings, OwnVersionHasThreeNumbers) {
    const std::string own = OwnProductVersion();
    // The round trip through an installer name shows that the own version has the form the listing
    // scan recognises.
    EXPECT_EQ(VersionOfInstaller("Corvane_Q7360R_" + own + ".deb"), own);
}
