#pragma once
// A pointer that belongs to one channel object: the lent instrument, the owning document,
// the channel's own windows. Copying a channel neither hands such a pointer to the copy nor
// overwrites the receiving channel's own, so no two channels drive one analyzer or close one
// window.

template <class T> class StaysWithChannel {
public:
    StaysWithChannel() = default;
    StaysWithChannel(const StaysWithChannel&) noexcept {}
    StaysWithChannel& operator=(const StaysWithChannel&) noexcept { return *this; }
    StaysWithChannel& operator=(T* pointer) noexcept {
        pointer_ = pointer;
        return *this;
    }
    T* get() const noexcept { return pointer_; }
    operator T*() const noexcept { return pointer_; }

private:
    T* pointer_ = nullptr;
};
