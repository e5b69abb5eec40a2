/*
 * Hands out zeroed heap blocks and records type and tag for each, so that frees can be checked and
 * leaks counted.
 */
#include "platform/kernel/Pool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velloran::kernel {

Pool::~Pool() {
    // Releases the memory of leftover blocks without running destructors of objects built in them.
    for (auto& [p, b] : blocks_)
        std::free(p);
}

bool Pool::draw() {
    const std::uint64_t n = draws_.fetch_add(1) + 1;
    std::uint64_t target = failAt_.load();
    // With 10 draws made, failAt(3) stores 13: draws 11 and 12 pass, 13 fails. The exchange clears
    // the target unless it was armed anew meanwhile.
    return !(target != 0 && n == target && failAt_.compare_exchange_strong(target, 0));
}

void* Pool::allocate(PoolType type, std::size_t bytes, PoolTag tag) {
    if (!draw())
        return nullptr;
    // A size of zero becomes one byte, so a null result means failure.
    void* p = std::calloc(1, bytes ? bytes : 1);
    if (!p)
        return nullptr;
    std::lock_guard lock(mutex_);
    blocks_[p] = Block{type, tag};
    return p;
}

void Pool::free(void* block, PoolTag tag) {
    if (!block)
        return;
    {
        std::lock_guard lock(mutex_);
        const auto it = blocks_.find(block);
        if (it == blocks_.end() || it->second.tag != tag) {
            std::fprintf(stderr, "kernel: pool block %p freed twice or with the wrong tag\n",
                         block);
            std::abort();
        }
        // Erased before the memory is released, since the heap may hand the same address to
        // another thread at once.
        blocks_.erase(it);
    }
    std::free(block);
}

void Pool::failAt(std::uint64_t n) {
    failAt_.store(n == 0 ? 0 : draws_.load() + n);
}

std::size_t Pool::outstanding() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

std::size_t Pool::outstanding(PoolTag tag) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [p, b] : blocks_)
        n += b.tag == tag;
    return n;
}

std::size_t Pool::outstanding(PoolType type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [p, b] : blocks_)
        n += b.type == type;
    return n;
}

} // namespace velloran::kernel
