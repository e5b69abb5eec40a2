/*
 * Signs one file with two fresh Ed25519 keys and runs CheckSignature over a table of files,
 * signatures and public keys. The table keeps three failures apart: Invalid for a well-formed
 * signature that does not fit, Unreadable for a missing file or a signature that is missing or too
 * short, and BadKey for a key that cannot be used.
 */
#include "app/update/SignatureCheck.h"

#include "HttpsPeer.h"
#include "SigningKey.h"

#include <gtest/gtest.h>

using namespace velloran::update;

TEST(SignatureCheck, OnlyTheSignedBytesUnderTheSignersKeyPass) {
    // The peer only lends its scratch folder here; no page is served.
    velloran::testing::HttpsPeer scratchOwner;
    const auto dir = scratchOwner.Scratch();
    const SigningKey signer(dir / "signer");
    const SigningKey stranger(dir / "stranger");
    WriteFile(dir / "pkg.deb", std::string(100000, 'p') + "end");
    signer.Sign(dir / "pkg.deb", dir / "pkg.deb.sig");
    stranger.Sign(dir / "pkg.deb", dir / "stranger.sig");
    // Same length as pkg.deb and different in the last of 100,003 bytes only, so a check that
    // stopped early would miss it.
    WriteFile(dir / "altered.deb", std::string(100000, 'p') + "enD");
    // An Ed25519 signature has 64 bytes; one byte less makes it Unreadable and not Invalid.
    WriteFile(dir / "short.sig", ReadFile(dir / "pkg.deb.sig").substr(0, 63));
    WriteFile(dir / "empty.sig", "");
    // An RSA key is no key of this check, whatever it signs.
    velloran::testing::RunOrThrow("openssl genpkey -algorithm rsa -pkeyopt rsa_keygen_bits:1024 "
                                  "-out '" +
                                  (dir / "rsa.pem").string() +
                                  "' 2>/dev/null && openssl pkey -in '" +
                                  (dir / "rsa.pem").string() + "' -pubout -out '" +
                                  (dir / "rsa.pub").string() + "' 2>/dev/null");
    const std::string rsa = ReadFile(dir / "rsa.pub");

    struct Case {
        const char* name;
        const char* file;
        const char* signature;
        std::string key;
        Signature verdict;
    };
    const Case cases[] = {
        {"signed", "pkg.deb", "pkg.deb.sig", signer.PublicPem(), Signature::Valid},
        {"other key's signature", "pkg.deb", "stranger.sig", signer.PublicPem(),
         Signature::Invalid},
        {"other public key", "pkg.deb", "pkg.deb.sig", stranger.PublicPem(), Signature::Invalid},
        {"altered file", "altered.deb", "pkg.deb.sig", signer.PublicPem(), Signature::Invalid},
        {"short signature", "pkg.deb", "short.sig", signer.PublicPem(), Signature::Unreadable},
        {"empty signature", "pkg.deb", "empty.sig", signer.PublicPem(), Signature::Unreadable},
        {"no signature", "pkg.deb", "none.sig", signer.PublicPem(), Signature::Unreadable},
        {"no file", "none.deb", "pkg.deb.sig", signer.PublicPem(), Signature::Unreadable},
        {"key not PEM", "pkg.deb", "pkg.deb.sig", "garbage", Signature::BadKey},
        {"RSA key", "pkg.deb", "pkg.deb.sig", rsa, Signature::BadKey},
        {"empty key", "pkg.deb", "pkg.deb.sig", "", Signature::BadKey},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages, as all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckSignature(dir / c.file, dir / c.signature, c.key), c.verdict);
    }
}
