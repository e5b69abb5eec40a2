#pragma once

#include <filesystem>
#include <string>

namespace velloran::update {

enum class Signature {
    Valid,
    Invalid,    // the signature does not match the file under this key
    Unreadable, // the file or the signature cannot be read, or the signature is not 64 bytes
    BadKey,     // the key is not an Ed25519 public key in PEM form
};

// Checks a detached Ed25519 signature (the 64 raw bytes that "openssl pkeyutl -sign -rawin"
// writes) of the whole file against a public key in PEM form.
Signature CheckSignature(const std::filesystem::path& file, const std::filesystem::path& signature,
                         const std::string& publicKeyPem);

} // namespace velloran::update
