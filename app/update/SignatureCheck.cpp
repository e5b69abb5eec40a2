/*
 * Decides whether a detached signature belongs to a package under a given public key. The key is
 * parsed first, so a bad key is reported before either file is opened. Then the package is mapped,
 * the signature is read whole, and OpenSSL gets both in one call. Each OpenSSL object sits in a
 * unique_ptr with its own deleter, so every early return frees what was made so far.
 */
#include "app/update/SignatureCheck.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::update {

namespace {

// A file's bytes mapped read-only: a package of gigabytes is paged in from the disk as
// the check reads it, not copied into memory first.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path) {
        // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
        // O_CLOEXEC keeps the descriptor out of programs started later.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            return;
        }
        struct stat st {};
        // The type and size come from the open descriptor, not the path, so they describe the very
        // file that gets mapped.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = static_cast<std::size_t>(st.st_size);
            // An empty file has no mapping; its bytes are the empty range.
            void* map = size_ == 0 ? nullptr : ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            // MAP_FAILED is not a null pointer, so it must not reach data_: the destructor would
            // try to unmap it. The mapping stays valid after the descriptor is closed.
            if (size_ == 0 || map != MAP_FAILED) {
                data_ = map;
                ok_ = true;
            }
            if (ok_ && size_ > 0) {
                ::madvise(data_, size_, MADV_SEQUENTIAL);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_ != nullptr) {
            ::munmap(data_, size_);
        }
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return ok_; }
    const unsigned char* data() const {
        // Gives an empty file a non-null address to go with its size of 0.
        static const unsigned char kEmpty = 0;
        return data_ != nullptr ? static_cast<const unsigned char*>(data_) : &kEmpty;
    }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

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
    const MappedFile data(file);
    const std::optional<std::string> sig = ReadAll(signature);
    if (!data.ok() || !sig || sig->size() != kSignatureSize) {
        return Signature::Unreadable;
    }
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; it also takes the message in one
    // piece, hence the mapping of the whole file.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return Signature::BadKey;
    }
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
        data.data(), data.size());
    // Only 1 means a match; OpenSSL answers 0 or a negative number otherwise, and both count as
    // Invalid.
    return verdict == 1 ? Signature::Valid : Signature::Invalid;
}

} // namespace velloran::update
