#pragma once

#include <atomic>
#include <cstdint>

namespace velloran::kernel {

// Interlocked operations with the kernel's return conventions (the new value for increment
// and decrement, the previous value for exchanges), on sequentially consistent atomics.
inline std::int32_t interlockedIncrement(std::atomic<std::int32_t>& v) {
    return v.fetch_add(1) + 1;
}
inline std::int32_t interlockedDecrement(std::atomic<std::int32_t>& v) {
    return v.fetch_sub(1) - 1;
}
inline std::int32_t interlockedExchange(std::atomic<std::int32_t>& v, std::int32_t to) {
    return v.exchange(to);
}
inline std::int32_t interlockedCompareExchange(std::atomic<std::int32_t>& v, std::int32_t to,
                                               std::int32_t expected) {
    v.compare_exchange_strong(expected, to);
    return expected;
}
inline std::int32_t interlockedOr(std::atomic<std::int32_t>& v, std::int32_t bits) {
    return v.fetch_or(bits);
}

} // namespace velloran::kernel
