#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace velloran {

// std::allocator for arrays of trivially copyable values that are about to be overwritten:
// a vector grown without a value (resize(n)) leaves the new elements as the memory holds
// them instead of zeroing them first, so a read into them writes each byte once. Growth with
// a value, copies and moves construct as std::allocator does.
template <class T> class UninitializedAllocator : public std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;
    // Tells readers that growing a vector of it writes nothing (see CArchive::ReadArray).
    using growth_unfilled = std::true_type;

    template <class U> struct rebind {
        using other = UninitializedAllocator<U>;
    };

    UninitializedAllocator() noexcept = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    // The storage's bytes are the element: a trivially copyable value begins its life in the
    // memory the allocation gave, with whatever it is next written.
    template <class U> void construct(U*) noexcept {}
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

template <class T, class U>
bool operator==(const UninitializedAllocator<T>&, const UninitializedAllocator<U>&) noexcept {
    return true;
}

} // namespace velloran
