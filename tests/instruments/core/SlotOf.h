#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The function-table slot of a virtual member function, read from its member
// pointer (Itanium C++ ABI: 1 + byte offset into the table).
template <class M> std::size_t slotOf(M member) {
    struct Representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(M) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    return (r.ptr - 1) / sizeof(void*);
}
