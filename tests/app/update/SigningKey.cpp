/*
 * Runs the openssl program to make a key pair and to sign files, and holds the small file helpers
 * the tests share. Paths go between single quotes in the shell commands, so they must not contain
 * one.
 */
#include "SigningKey.h"

#include "HttpsPeer.h"

#include <fstream>
#include <iterator>

SigningKey::SigningKey(std::filesystem::path folder) {
    std::filesystem::create_directories(folder);
    key_ = folder / "signing.pem";
    const std::filesystem::path pub = folder / "signing.pub";
    velloran::testing::RunOrThrow("openssl genpkey -algorithm ed25519 -out '" + key_.string() +
                                  "' 2>/dev/null");
    velloran::testing::RunOrThrow("openssl pkey -in '" + key_.string() + "' -pubout -out '" +
                                  pub.string() + "' 2>/dev/null");
    publicPem_ = ReadFile(pub);
}

void SigningKey::Sign(const std::filesystem::path& file,
                      const std::filesystem::path& signature) const {
    // Ed25519 signs the message itself and not a digest made beforehand, hence -rawin.
    velloran::testing::RunOrThrow("openssl pkeyutl -sign -rawin -inkey '" + key_.string() +
                                  "' -in '" + file.string() + "' -out '" + signature.string() +
                                  "' 2>/dev/null");
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
