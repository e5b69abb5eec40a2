#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace velloran::kernel {

// A pool tag: four characters, shown as written ("KUSB").
using PoolTag = std::uint32_t;
constexpr PoolTag poolTag(const char (&text)[5]) {
    return static_cast<PoolTag>(static_cast<unsigned char>(text[0])) |
           static_cast<PoolTag>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<PoolTag>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<PoolTag>(static_cast<unsigned char>(text[3])) << 24;
}

enum class PoolType { NonPaged, Paged };

// Kernel memory by type and tag. Every allocation point of the system (pool blocks, requests,
// mappings of memory descriptors) draws a number from one counter, so a test can make the
// n-th of them fail and check that nothing leaks. Thread-safe.
class Pool {
public:
    ~Pool();

    // Zero-filled block, or nullptr when the allocation is made to fail.
    void* allocate(PoolType type, std::size_t bytes, PoolTag tag);
    // Frees a block of allocate() with the tag it was allocated with (a mismatch is a fault).
    void free(void* block, PoolTag tag);

    // An object in pool memory, or nullptr when the allocation fails.
    template <typename T, typename... A> T* make(PoolTag tag, A&&... args) {
        void* p = allocate(PoolType::NonPaged, sizeof(T), tag);
        return p ? new (p) T(std::forward<A>(args)...) : nullptr;
    }
    template <typename T> void destroy(T* object, PoolTag tag) {
        if (!object)
            return;
        object->~T();
        free(object, tag);
    }

    // A draw on the failure counter for an allocation point that is not a pool block
    // (a mapping, say): false when this one is made to fail.
    bool draw();

    // The n-th draw from now (1 = the next) fails; 0 cancels. One failure per arming.
    void failAt(std::uint64_t n);
    std::uint64_t draws() const { return draws_.load(); }

    std::size_t outstanding() const;            // blocks not yet freed, all tags
    std::size_t outstanding(PoolTag tag) const; // of one tag
    std::size_t outstanding(PoolType type) const;

private:
    struct Block {
        PoolType type;
        PoolTag tag;
    };
    mutable std::mutex mutex_;
    std::map<void*, Block> blocks_;
    std::atomic<std::uint64_t> draws_{0};
    std::atomic<std::uint64_t> failAt_{0};
};

} // namespace velloran::kernel
