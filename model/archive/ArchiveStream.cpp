/*
 * Implements the byte streams an archive reads from or writes to: a memory buffer, a byte vector,
 * and standard input and output streams. Each class works in one direction and throws
 * CArchiveException when asked for the other. A read that meets the end of the data returns a
 * short count, while a stream fault throws. The readers track how much they have consumed, which
 * is what Remaining is computed from.
 */
#include "model/archive/ArchiveStream.h"

#include "model/archive/ArchiveException.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace velloran {

namespace {

// Being noreturn, it lets the Read overrides below end without a return value.
[[noreturn]] void ThrowWrongDirection(int cause) {
    throw CArchiveException(cause);
}

} // namespace

MemoryReadStream::MemoryReadStream(const void* data, std::size_t size)
    : m_data(static_cast<const std::uint8_t*>(data)), m_size(data ? size : 0) {}

std::size_t MemoryReadStream::Read(void* buffer, std::size_t size) {
    // m_pos never passes m_size, so the subtraction cannot wrap. With 10 bytes and m_pos at 8, a
    // request for 4 copies 2.
    const std::size_t n = std::min(size, m_size - m_pos);
    // m_data may be null when the size is 0, and memcpy must not be given a null pointer even for
    // no bytes.
    if (n > 0)
        std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    return n;
}

const std::uint8_t* MemoryReadStream::Borrow(std::size_t size) {
    // All or nothing, unlike Read: with 2 bytes left, a request for 4 returns null and m_pos stays
    // put.
    if (size > m_size - m_pos)
        return nullptr;
    const std::uint8_t* at = m_data + m_pos;
    m_pos += size;
    return at;
}

void MemoryReadStream::Write(const void*, std::size_t) {
    ThrowWrongDirection(CArchiveException::readOnly);
}

std::size_t VectorWriteStream::Read(void*, std::size_t) {
    ThrowWrongDirection(CArchiveException::writeOnly);
}

void VectorWriteStream::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_sink.insert(m_sink.end(), bytes, bytes + size);
}

// Measures the distance to the end once by seeking there and back. Starting at 100 in a 400-byte
// stream, m_end becomes 300. If the position cannot be told, m_end stays empty and Remaining
// reports nothing.
IStreamReadStream::IStreamReadStream(std::istream& in) : m_in(in) {
    const std::istream::pos_type here = m_in.tellg();
    if (here == std::istream::pos_type(-1)) {
        m_in.clear(m_in.rdstate() & ~std::ios::failbit);
        return;
    }
    if (m_in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = m_in.tellg();
        if (end != std::istream::pos_type(-1) && end >= here)
            m_end = static_cast<std::uint64_t>(end - here);
    }
    // A failed seek leaves failbit set, and seekg does nothing on a failed stream, so the state is
    // cleared before going back.
    m_in.clear();
    m_in.seekg(here);
}

std::size_t IStreamReadStream::Read(void* buffer, std::size_t size) {
    m_in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    const auto n = static_cast<std::size_t>(m_in.gcount());
    // A short read sets eofbit and failbit too, so only badbit counts as a fault; the end of the
    // data shows in the returned count.
    if (m_in.bad())
        throw CArchiveException(CArchiveException::genericException,
                                CArchiveException::kArchiveName, "read failed");
    m_read += n;
    return n;
}

void IStreamReadStream::Write(const void*, std::size_t) {
    ThrowWrongDirection(CArchiveException::readOnly);
}

std::optional<std::uint64_t> IStreamReadStream::Remaining() const {
    if (!m_end)
        return std::nullopt;
    // The comparison keeps the unsigned difference from wrapping if more was read than was
    // measured at the start.
    return *m_end > m_read ? *m_end - m_read : 0;
}

std::size_t OStreamWriteStream::Read(void*, std::size_t) {
    ThrowWrongDirection(CArchiveException::writeOnly);
}

void OStreamWriteStream::Write(const void* data, std::size_t size) {
    m_out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!m_out)
        throw CArchiveException(CArchiveException::genericException,
                                CArchiveException::kArchiveName, "write failed");
}

void OStreamWriteStream::Flush() {
    m_out.flush();
    if (!m_out)
        throw CArchiveException(CArchiveException::genericException,
                                CArchiveException::kArchiveName, "flush failed");
}

} // namespace velloran
