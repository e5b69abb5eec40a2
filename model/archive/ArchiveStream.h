#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

namespace velloran {

// The byte stream underneath a CArchive. A compound-file stream, a file or a memory
// buffer implements it; the archive adds the encodings.
class ArchiveStream {
public:
    virtual ~ArchiveStream() = default;

    // Reads up to size bytes into buffer; returns how many were read, fewer than size only
    // at the end of the data. Throws CArchiveException(genericException) on a stream fault.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;

    // Writes all size bytes or throws CArchiveException(genericException).
    virtual void Write(const void* data, std::size_t size) = 0;

    // Bytes still to be read, when the stream knows them; lets readers refuse a count that
    // promises more than the stream holds before allocating for it.
    virtual std::optional<std::uint64_t> Remaining() const { return std::nullopt; }

    // The next size bytes where the stream already holds them in memory, consumed as by Read;
    // null (nothing consumed) otherwise. Valid as long as the stream's data.
    virtual const std::uint8_t* Borrow(std::size_t /*size*/) { return nullptr; }

    virtual void Flush() {}
};

// Reads from a caller-owned buffer, which must outlive the stream.
class MemoryReadStream final : public ArchiveStream {
public:
    MemoryReadStream(const void* data, std::size_t size);
    std::size_t Read(void* buffer, std::size_t size) override;
    void Write(const void* data, std::size_t size) override;
    std::optional<std::uint64_t> Remaining() const override { return m_size - m_pos; }
    const std::uint8_t* Borrow(std::size_t size) override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Appends to a caller-owned byte vector.
class VectorWriteStream final : public ArchiveStream {
public:
    explicit VectorWriteStream(std::vector<std::uint8_t>& sink) : m_sink(sink) {}
    std::size_t Read(void* buffer, std::size_t size) override;
    void Write(const void* data, std::size_t size) override;

private:
    std::vector<std::uint8_t>& m_sink;
};

// Reads from a binary std::istream; the remaining size is known when the stream can seek.
class IStreamReadStream final : public ArchiveStream {
public:
    explicit IStreamReadStream(std::istream& in);
    std::size_t Read(void* buffer, std::size_t size) override;
    void Write(const void* data, std::size_t size) override;
    std::optional<std::uint64_t> Remaining() const override;

private:
    std::istream& m_in;
    std::optional<std::uint64_t> m_end; // bytes from the start position to the end, if seekable
    std::uint64_t m_read = 0;
};

// Writes to a binary std::ostream.
class OStreamWriteStream final : public ArchiveStream {
public:
    explicit OStreamWriteStream(std::ostream& out) : m_out(out) {}
    std::size_t Read(void* buffer, std::size_t size) override;
    void Write(const void* data, std::size_t size) override;
    void Flush() override;

private:
    std::ostream& m_out;
};

} // namespace velloran
