#pragma once
// A member that belongs to one channel object alone (the lent instrument, the channel's own
// windows): a copy of the channel starts empty, and copying another channel over this one
// keeps this one's value.

template <class T> class ChannelLocal {
public:
    ChannelLocal() = default;
    ChannelLocal(T value) : value_(value) {}
    ChannelLocal(const ChannelLocal&) {}
    ChannelLocal& operator=(const ChannelLocal&) { return *this; }
    ChannelLocal& operator=(T value) {
        value_ = value;
        return *this;
    }
    operator T() const { return value_; }
    T operator->() const { return value_; }

private:
    T value_{};
};
