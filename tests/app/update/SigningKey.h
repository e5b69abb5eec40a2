#pragma once
// An Ed25519 key pair made by openssl for one test, and signatures made with it.

#include <filesystem>
#include <string>

class SigningKey {
public:
    explicit SigningKey(std::filesystem::path folder);
    const std::string& PublicPem() const { return publicPem_; }
    // Writes the signature of file to signature.
    void Sign(const std::filesystem::path& file, const std::filesystem::path& signature) const;

private:
    std::filesystem::path key_;
    std::string publicPem_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
