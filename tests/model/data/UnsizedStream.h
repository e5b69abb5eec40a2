#pragma once

#include "model/archive/ArchiveStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velloran::test {

// A read stream that does not know its size, as a pipe or a socket would not.
class UnsizedStream : public ArchiveStream {
public:
    explicit UnsizedStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, m_bytes.size() - m_pos);
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    void Write(const void*, std::size_t) override {}

protected:
    std::size_t Position() const { return m_pos; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

} // namespace velloran::test
