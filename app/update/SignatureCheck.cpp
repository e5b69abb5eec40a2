#include "app/update/SignatureCheck.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <optional>

namespace velloran::update {

namespace {
std::optional<std::string> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr std::size_t kSignatureSize = 64;
} // namespace

Signature CheckSignature(const std::filesystem::path& file, const std::filesystem::path& signature,
                         const std::string& publicKeyPem) {
    std::unique_ptr<BIO, BioDeleter> bio(
        BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
    if (!bio) {
        return Signature::BadKey;
    }
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        return Signature::BadKey;
    }
    const std::optional<std::string> data = ReadAll(file);
    const std::optional<std::string> sig = ReadAll(signature);
    if (!data || !sig || sig->size() != kSignatureSize) {
        return Signature::Unreadable;
    }
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return Signature::BadKey;
    }
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
        reinterpret_cast<const unsigned char*>(data->data()), data->size());
    return verdict == 1 ? Signature::Valid : Signature::Invalid;
}

} // namespace velloran::update
